/*
 * Runs a request and collects its body in memory up to a limit, then reports through either done
 * or failed. The handlers share one State object, which lives as long as they do. If an owner was
 * given and has since gone, neither callback is called.
 */
#include "services/BoundedFetch.h"

#include "foundation/UrlSession.h"

#include <span>

namespace tessaly {

void fetchBounded(UrlRequest request, std::size_t limit, std::function<void(FetchedAnswer)> done,
    std::function<void(const std::string&)> failed, std::string unreachable,
    std::optional<std::weak_ptr<const void>> owner)
{
    struct State {
        FetchedAnswer answer;
        bool tooLarge = false;
    };
    auto state = std::make_shared<State>();
    // Without an owner this is always false, so the result is delivered.
    auto gone = [owner = std::move(owner)] { return owner && owner->expired(); };
    UrlTaskHandlers handlers;
    handlers.onResponse = [state](const UrlResponse& response) {
        state->answer.status = response.status;
        state->answer.contentType = response.header("Content-Type").value_or("");
    };
    handlers.onData = [state, limit](std::span<const std::uint8_t> data) {
        // With a limit of 100 and 60 bytes held, a chunk of 40 fits but one of 50 is dropped whole
        // and marks the answer too large.
        if (state->answer.body.size() + data.size() > limit)
            state->tooLarge = true;
        else
            state->answer.body.append(data.begin(), data.end());
    };
    handlers.onFinish = [state, gone, done, failed] {
        if (gone())
            return;
        if (state->tooLarge)
            return failed("the answer is too large");
        done(std::move(state->answer));
    };
    handlers.onFailure = [gone, failed, unreachable = std::move(unreachable)](const UrlError& error) {
        if (!gone())
            failed(error.message.empty() ? unreachable : error.message);
    };
    UrlSession::shared().start(std::move(request), std::move(handlers));
}

} // namespace tessaly
