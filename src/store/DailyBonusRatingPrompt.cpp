/*
 * Puts a rating question on screen at a quiet moment and remembers a final answer as a file in the
 * caches. ask() sets the waiting flag and registers a callback, show() turns the flag into an
 * alert, and the button handler writes the marker and drops the alert. The flag and the alert
 * together keep a second question from starting, and reset() clears both.
 */
#include "store/DailyBonusRatingPrompt.h"

#include "foundation/ApplicationHome.h"
#include "foundation/FileUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "services/AppRatingPrompt.h"
#include "shell/BasePanel.h"
#include "store/StoreSession.h"
#include "window/Application.h"

#include <string>
#include <vector>

namespace tessaly {

namespace {

void writeRatingMarker()
{
    // Only the file's existence counts, so it is written empty, and an existing one is left alone.
    const auto path = DailyBonusRatingPrompt::markerPath();
    if (path.empty() || fileExists(path))
        return;
    if (Status written = writeFileAtomically(path, std::string_view()); !written)
        TRACE_LINE(kTraceErr, "could not write {}: {}", DailyBonusRatingPrompt::kRatingFile, written.error());
}

} // namespace

std::shared_ptr<DailyBonusRatingPrompt> DailyBonusRatingPrompt::shared()
{
    return StoreSession::answer([](StoreSession& store) { return store.ratingPrompt(); });
}

DailyBonusRatingPrompt::DailyBonusRatingPrompt(std::weak_ptr<ServerSession> server)
    : m_server(std::move(server))
{
}

std::filesystem::path DailyBonusRatingPrompt::markerPath()
{
    auto home = ApplicationHome::current();
    return home ? home->cachesFolder() / kRatingFile : std::filesystem::path();
}

bool DailyBonusRatingPrompt::isAnswered()
{
    const auto path = markerPath();
    // Without a caches folder an answer could not be remembered, so the question counts as
    // answered and is not shown.
    return path.empty() || fileExists(path);
}

void DailyBonusRatingPrompt::ask(bool isPad)
{
    if (m_waiting || m_alert)
        return;
    m_waiting = true;
    // The strip asks while the newspaper that holds it is still opening: look a second later.
    AppRatingPrompt::sharedPrompt()->whenNoPopupShown(
        [weak = weak_from_this(), isPad] {
            if (auto self = weak.lock())
                self->show(isPad);
        },
        false);
}

void DailyBonusRatingPrompt::show(bool isPad)
{
    // reset() does not withdraw the registered callback; it clears the flag, and a late callback
    // stops here.
    if (!m_waiting)
        return;
    m_waiting = false;
    if (m_alert || isAnswered())
        return;
    const auto text = [](int key) { return BasePanel::panelText(key, kPanelName); };
    m_alert = AlertView::create(text(1), text(2), weak_from_this(), isPad ? text(3) : std::string(),
        std::vector<std::string> { text(4), text(5) });
    m_alert->show();
}

// With a cancel button at index 0, buttons 0, 1 and 2 become answers 3, 4 and 5; without one,
// buttons 0 and 1 become 4 and 5.
void DailyBonusRatingPrompt::alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    // The answers are the texts "3" (cancel, iPad only), "4" (rate now) and "5" (later).
    const int answer = buttonIndex + (alert.cancelButtonIndex() == 0 ? 3 : 4);
    TRACE_SCOPE(kTraceInfo, "answer={}", answer);
    if (answer == 4) {
        auto game = ServerSession::of(m_server).model<GameModel>();
        if (game && game->self_app_rating_url)
            Application::shared().openURL(*game->self_app_rating_url);
        writeRatingMarker();
    } else if (answer == 3) {
        writeRatingMarker();
    }
    if (m_alert.get() == &alert)
        m_alert.reset();
}

void DailyBonusRatingPrompt::reset()
{
    m_waiting = false;
    if (auto alert = std::move(m_alert)) {
        // The delegate goes first, so the dismissal cannot come back as an answer and write the
        // marker.
        alert->setDelegate({});
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
}

} // namespace tessaly
