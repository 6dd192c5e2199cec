#pragma once

#include "ui/AlertView.h"

#include <filesystem>
#include <memory>

namespace tessaly {

class ServerSession;

// The daily bonus's question to a returning player: rate the game now, later, or (on the iPad)
// never. It stands over nothing: the strip asks for it, and it opens once no popup is shown (the
// newspaper closed). An answer "rate" or "never" leaves the marker "rating.txt" in the caches,
// after which it is never asked again; "later" asks again the next time the strip is built.
class DailyBonusRatingPrompt : public AlertViewDelegate, public std::enable_shared_from_this<DailyBonusRatingPrompt> {
public:
    static constexpr const char* kPanelName = "DailyBonusView";
    static constexpr const char* kRatingFile = "rating.txt";

    // The game session's question (StoreSession).
    static std::shared_ptr<DailyBonusRatingPrompt> shared();

    // Rating opens the address in that server session's rules (the innermost open one's without it).
    explicit DailyBonusRatingPrompt(std::weak_ptr<ServerSession> server = {});

    // The marker's place in the caches (empty without an application home).
    static std::filesystem::path markerPath();
    static bool isAnswered();

    // Asks once no popup is shown; a question already waiting or on screen is not asked twice.
    void ask(bool isPad);
    bool isWaiting() const { return m_waiting; }
    const std::shared_ptr<AlertView>& alert() const { return m_alert; }
    void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override;
    // Takes the question away unanswered, waiting or shown (the game that asked goes).
    void reset();

private:
    void show(bool isPad);

    std::weak_ptr<ServerSession> m_server;
    bool m_waiting = false;
    std::shared_ptr<AlertView> m_alert;
};

} // namespace tessaly
