/*
 * Requests a feed address by a blocking fetch or a task on the shared session, logging a failure
 * under the same prefix either way.
 */
#include "BITracker/UrlBITransport.h"

#include "BITracker/LogProxy.h"
#include "foundation/UrlSession.h"

namespace tessaly {

void UrlBITransport::send(const std::string& url, bool synchronous)
{
    if (synchronous) {
        auto reply = UrlSession::fetchSynchronously(url, kSynchronousTimeoutSeconds);
        if (!reply)
            LogProxy::log("Tracker.onAnalysisError, " + reply.error());
        return;
    }
    // No success handler is set, so a completed request leaves no trace here.
    UrlTaskHandlers handlers;
    handlers.onFailure = [](const UrlError& error) { LogProxy::log("Tracker.onAnalysisError, " + error.message); };
    UrlSession::shared().start(UrlRequest(url), std::move(handlers));
}

} // namespace tessaly
