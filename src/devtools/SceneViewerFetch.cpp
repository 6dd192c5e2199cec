/*
 * Reads one address synchronously, so the caller waits for the answer or the timeout, and shortens
 * addresses as plain text.
 */
#include "devtools/SceneViewerFetch.h"

#include "foundation/UrlSession.h"

namespace tessaly {

std::optional<std::string> SceneViewerFetch::read(const std::string& url)
{
    auto reply = UrlSession::fetchSynchronously(url, kTimeoutSeconds);
    if (!reply || reply->status != 200)
        return std::nullopt;
    return std::string(reply->body.begin(), reply->body.end());
}

std::string SceneViewerFetch::parentAddress(std::string_view url)
{
    while (url.size() > 1 && url.back() == '/')
        url.remove_suffix(1);
    const auto scheme = url.find("://");
    // Starts the search behind the scheme, so its two slashes are not taken for the start of a
    // path.
    const auto hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    const auto pathStart = url.find('/', hostStart);
    if (pathStart == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, url.rfind('/')));
}

} // namespace tessaly
