#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

// Rules for the asset keys callers pass and the source addresses the stream manager makes of them.
namespace AssetAddress {

// The prefix that names a file of the application's resources.
inline constexpr std::string_view kBundlePrefix = "bundle_";

// An address downloaded from the content server: "http://" or "https://" at the start, in any case.
// Anything else is a file name of the application's resources.
bool isDownloadAddress(std::string_view address);

// Keys the pipeline never resolves: empty ones, those that carry a scheme or drive letter
// ("http://x", "file:/x", "C:x"), backslashes, NUL bytes or ".." path components. A leading "/"
// is allowed for content keys (the catalogue's own address has one).
bool isRefusedKey(std::string_view key);

// The resource file named by a "bundle_" key, or empty when the key names none (no prefix, an
// absolute or escaping name).
std::string bundleFileName(std::string_view key);

// A catalogue revision as a number: the text's integer value; empty text (an unlisted key) is -1.
std::int32_t revisionValue(std::string_view text);

} // namespace AssetAddress

} // namespace tessaly
