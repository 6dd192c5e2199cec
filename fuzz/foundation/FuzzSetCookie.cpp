// Set-Cookie values as an answer's headers carry them, kept in a cookie jar and asked back.
#include "foundation/HttpCookieStorage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    const std::string_view header(reinterpret_cast<const char*>(data), size);
    auto cookie = HttpCookieStorage::parseSetCookie(header, "game.example.test", 1'300'000'000.0, "/amf");
    if (cookie)
        (void)cookie->matches("game.example.test", "/amf/gateway", false);
    return 0;
}
