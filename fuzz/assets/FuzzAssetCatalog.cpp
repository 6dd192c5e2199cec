// The asset catalogue from arbitrary bytes, and the key rules on arbitrary text.
#include "AssetManager/AssetAddress.h"
#include "AssetManager/AssetCatalog.h"
#include "AssetManager/ImageCache.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// No result is compared with an expected one, so a fault shows as a crash, a hang or a sanitizer
// report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto entries = tessaly::AssetCatalog::parse(text, "fuzz.xml");
    // Input that does not parse skips just this loop; the calls after it take the raw text itself
    // as a key or address, so they run on every input.
    if (entries) {
        for (const auto& [key, revision] : *entries) {
            (void)tessaly::AssetAddress::revisionValue(revision);
            (void)tessaly::AssetAddress::isRefusedKey(key);
        }
    }
    (void)tessaly::AssetAddress::isRefusedKey(text);
    (void)tessaly::AssetAddress::bundleFileName(text);
    (void)tessaly::AssetAddress::isDownloadAddress(text);
    (void)tessaly::ImageCache::getModifiedString(text);
    return 0;
}
