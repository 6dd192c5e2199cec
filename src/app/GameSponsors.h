#pragma once

#include "foundation/NotificationCenter.h"

#include <memory>

namespace tessaly {

class IMainScreen;
class InterstialScreen;

// The sponsor screen over the main screen's view: it fades in when asked, and "closesponsorpopup"
// fades it out and drops it. It hears that notification from when it is made until it goes.
class GameSponsors {
public:
    static constexpr double kSponsorFadeSeconds = 0.6;

    explicit GameSponsors(std::weak_ptr<IMainScreen> screen);
    ~GameSponsors();
    GameSponsors(const GameSponsors&) = delete;
    GameSponsors& operator=(const GameSponsors&) = delete;

    void loadSponsorPopup();
    void closeSponsorPopup();
    const std::shared_ptr<InterstialScreen>& sponsorScreen() const { return m_sponsorScreen; }

private:
    std::weak_ptr<IMainScreen> m_screen;
    std::shared_ptr<InterstialScreen> m_sponsorScreen;
    ObserverToken m_closeToken;
};

} // namespace tessaly
