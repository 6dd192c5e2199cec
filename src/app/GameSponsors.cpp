/*
 * Fades one sponsor screen in and out over the main view; the held pointer doubles as the "popup
 * is up" flag.
 */
#include "app/GameSponsors.h"

#include "app/IMainScreen.h"
#include "store/InterstialScreen.h"
#include "ui/View.h"

namespace tessaly {

GameSponsors::GameSponsors(std::weak_ptr<IMainScreen> screen)
    : m_screen(std::move(screen))
{
    m_closeToken = NotificationCenter::defaultCenter().observe(
        InterstialScreen::kCloseSponsorPopup, nullptr, [this](const Notification&) { closeSponsorPopup(); });
}

GameSponsors::~GameSponsors() = default;

void GameSponsors::loadSponsorPopup()
{
    // A second load while one is held, or after the main screen has gone, does nothing.
    auto main = m_screen.lock();
    if (m_sponsorScreen || !main)
        return;
    auto parent = main->view();
    m_sponsorScreen = std::make_shared<InterstialScreen>();
    auto screen = m_sponsorScreen->view();
    screen->setAlpha(0);
    m_sponsorScreen->addViewTo(*parent, false);
    View::animate(kSponsorFadeSeconds, [screen] { screen->setAlpha(1); });
}

void GameSponsors::closeSponsorPopup()
{
    // Emptied before the fade, so a repeated close returns early and a new popup can load
    // meanwhile; the completion's copy keeps the old screen alive until its view is removed.
    auto screen = std::move(m_sponsorScreen);
    if (!screen)
        return;
    auto shown = screen->view();
    View::animate(
        kSponsorFadeSeconds, [shown] { shown->setAlpha(0); },
        [screen](bool) { screen->removeViewFromSuperview(false); });
}

} // namespace tessaly
