/*
 * Holds one process-wide partner address and stores it only in normalized form: lowercase scheme
 * and host plus an optional port, without a trailing slash. Application settings pass through
 * setBaseURL and its normalization, and a refused address leaves the stored one unchanged. While
 * the address is empty, HttpPostConnexion reports an error instead of sending.
 */
#include "BITracker/PartnerFeedSettings.h"

#include "foundation/StringUtils.h"

namespace tessaly {

namespace {

std::string& storedBaseURL()
{
    static std::string address;
    return address;
}

bool isHostCharacter(char c)
{
    // Other characters, such as '/', '?', '@' or a space, are refused, which keeps a path, query
    // or user name out of the host.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

const std::string& PartnerFeedSettings::baseURL()
{
    return storedBaseURL();
}

Result<std::string> PartnerFeedSettings::normalizedBaseURL(std::string_view address)
{
    std::string_view rest;
    std::string scheme;
    if (hasPrefix(toLowerAscii(address.substr(0, 7)), "http://")) {
        scheme = "http://";
        rest = address.substr(7);
    } else if (hasPrefix(toLowerAscii(address.substr(0, 8)), "https://")) {
        scheme = "https://";
        rest = address.substr(8);
    } else {
        return Result<std::string>::failure("the partner feed address must start with http:// or https://");
    }
    // Only one slash is dropped; a second one stays in the rest and is refused below.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    std::string_view host = rest;
    std::string_view port;
    if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        // The length and digit checks come first, so intValue sees at most 99999; 65535 passes and
        // 65536 is refused.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos
            || intValue(port) < 1 || intValue(port) > 65535)
            return Result<std::string>::failure("the partner feed address has a bad port");
    }
    if (host.empty())
        return Result<std::string>::failure("the partner feed address has no host");
    for (const char c : host)
        if (!isHostCharacter(c))
            return Result<std::string>::failure("the partner feed address must be a scheme and a host only");
    return scheme + toLowerAscii(host) + (port.empty() ? std::string() : ":" + std::string(port));
}

Status PartnerFeedSettings::setBaseURL(std::string_view address)
{
    auto normalized = normalizedBaseURL(address);
    if (!normalized)
        return Status::failure(normalized.error());
    storedBaseURL() = *normalized;
    return {};
}

void PartnerFeedSettings::clear()
{
    storedBaseURL().clear();
}

Status PartnerFeedSettings::applyApplicationSettings(const Value& settings)
{
    const Value* address = settings.find(kSettingsKey);
    // A missing key counts as success and keeps the current address, while an empty text fails
    // because it has no scheme.
    if (!address)
        return {};
    if (!address->isString())
        return Status::failure("the setting " + std::string(kSettingsKey) + " is not a text");
    return setBaseURL(address->asString());
}

} // namespace tessaly
