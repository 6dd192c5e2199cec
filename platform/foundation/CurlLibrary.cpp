#include "foundation/CurlLibrary.h"

#include "foundation/LoadedLibrary.h"

#include <thread>

namespace tessaly {

namespace {

constexpr const char* kCurlLibrary = "libcurl.so.4";

Result<const CurlFunctions*> load()
{
    using R = Result<const CurlFunctions*>;
    auto bound = bindCurl(kCurlLibrary);
    if (!bound)
        return R::failure(bound.error());
    static const CurlFunctions functions = *bound;
    functions.curl_global_init(CURL_GLOBAL_DEFAULT);
    return R(&functions);
}

} // namespace

Result<CurlFunctions> bindCurl(const std::string& fileName)
{
    using R = Result<CurlFunctions>;
    auto library = LoadedLibrary::open(fileName);
    if (!library)
        return R::failure(library.error());
    CurlFunctions functions;
#define TESSALY_CURL_BIND(name)                                                                                        \
    if (!library->bind(functions.name, #name))                                                                         \
        return R::failure(fileName + " has no " #name);
    TESSALY_CURL_FUNCTIONS(TESSALY_CURL_BIND)
#undef TESSALY_CURL_BIND
    return R(functions);
}

const Result<const CurlFunctions*>& curlFunctions()
{
    // A function-local static: a second caller waits for the first one's load.
    static const Result<const CurlFunctions*> loaded = load();
    return loaded;
}

void loadCurlInBackground()
{
    // Detached: the process may end before it does, and nothing waits for it but the first use.
    std::thread([] { curlFunctions(); }).detach();
}

} // namespace tessaly
