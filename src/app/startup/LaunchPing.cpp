/*
 * Reports the first launch over HTTP, with an empty file in the caches folder as the memory of
 * success. On a background thread, reportAppOpenToAdMob checks that file, fetches the URL built
 * from the hashed identifier and writes the file. A failure on the way leaves no file, so the next
 * launch starts over.
 */
#include "app/startup/LaunchPing.h"

#include "foundation/FileUtils.h"
#include "foundation/Md5.h"
#include "foundation/UrlEncoding.h"
#include "foundation/UrlSession.h"

#include <thread>

namespace tessaly {

std::optional<std::string> LaunchPing::hashedISU(std::string_view identifier)
{
    if (identifier.empty())
        return std::nullopt;
    std::string hex = md5Hex(identifier);
    for (char& c : hex)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return hex;
}

std::string LaunchPing::pingURL(std::string_view address, std::string_view hashed, std::string_view appId)
{
    std::string base(address);
    // "host//" becomes "host", so the path added below starts with a single slash.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/f0?isu=" + UrlEncoding::escape(hashed) + "&md5=1&app_id=" + UrlEncoding::escape(appId);
}

bool LaunchPing::reportAppOpenToAdMob(const Request& request)
{
    std::filesystem::path marker = request.cachesFolder / kMarker;
    if (fileExists(marker))
        return true;
    if (request.address.empty())
        return false;
    auto hashed = hashedISU(request.installationIdentifier);
    auto reply = UrlSession::fetchSynchronously(
        pingURL(request.address, hashed.value_or(""), request.appId), request.timeoutSeconds);
    if (!reply.ok() || reply->status != 200 || reply->body.empty())
        return false;
    // A failed write answers false although the reply was good; the next launch then sends the
    // ping again.
    return writeFileAtomically(marker, std::string_view {}).ok();
}

void LaunchPing::start(Request request)
{
    // The thread owns its request, as it may outlive the caller.
    std::thread([request = std::move(request)] { reportAppOpenToAdMob(request); }).detach();
}

} // namespace tessaly
