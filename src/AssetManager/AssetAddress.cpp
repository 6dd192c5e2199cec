/*
 * Judges asset keys and addresses by their text alone, without looking at files or the network.
 * The refusal test is the base: bundleFileName() applies it to the whole key and again to the name
 * left after the prefix.
 */
#include "AssetManager/AssetAddress.h"

#include "foundation/StringUtils.h"

namespace tessaly::AssetAddress {

namespace {

bool isAddressLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isSchemeCharacter(char c)
{
    return isAddressLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// "scheme:" before the first "/", "?" or "#": an absolute address (a drive letter looks the same).
bool hasScheme(std::string_view key)
{
    const std::size_t colon = key.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAddressLetter(key.front()))
        return false;
    const std::size_t stop = key.find_first_of("/?#");
    // In "a/b:c" the slash comes before the colon, so the colon belongs to a path and not to a
    // scheme.
    if (stop != std::string_view::npos && stop < colon)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(key[i]))
            return false;
    }
    return true;
}

bool hasParentComponent(std::string_view path)
{
    for (const std::string& part : split(path, "/")) {
        // Whole components only: "a/../b" matches, "a..b" does not.
        if (part == "..")
            return true;
    }
    return false;
}

} // namespace

bool isDownloadAddress(std::string_view address)
{
    return equalsIgnoringCase(address.substr(0, 7), "http://") || equalsIgnoringCase(address.substr(0, 8), "https://");
}

bool isRefusedKey(std::string_view key)
{
    if (key.empty() || key.find('\0') != std::string_view::npos || key.find('\\') != std::string_view::npos)
        return true;
    if (contains(key, "://") || hasScheme(key))
        return true;
    // Dots after "?" or "#" are not path: "a?x=../b" passes this test.
    return hasParentComponent(key.substr(0, key.find_first_of("?#")));
}

std::string bundleFileName(std::string_view key)
{
    if (!hasPrefix(key, kBundlePrefix) || isRefusedKey(key))
        return {};
    std::string_view name = key.substr(kBundlePrefix.size());
    // The prefix can hide what the first test looks for: in "bundle_../x" the first component is
    // "bundle_..", and only the bare "../x" is refused.
    if (name.empty() || name.front() == '/' || isRefusedKey(name))
        return {};
    return std::string(name);
}

std::int32_t revisionValue(std::string_view text)
{
    return text.empty() ? -1 : intValue(text);
}

} // namespace tessaly::AssetAddress
