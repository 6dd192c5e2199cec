/*
 * Forwards the application delegate's calls to the main screen; with an empty screen pointer the
 * query answers false and the commands do nothing.
 */
#include "app/links/MainControllerLink.h"

#include "app/IMainScreen.h"

namespace tessaly {

// The screen is set here once and not replaced later.
MainControllerLink::MainControllerLink(std::shared_ptr<IMainScreen> screen)
    : m_screen(std::move(screen))
{
}

bool MainControllerLink::isSystemReady() const
{
    return m_screen && m_screen->isSystemReady();
}

void MainControllerLink::setStopGameLoading(bool stop)
{
    if (m_screen)
        m_screen->setStopGameLoading(stop);
}

void MainControllerLink::startGameLoop()
{
    if (m_screen)
        m_screen->startGameLoop();
}

void MainControllerLink::stopGameLoop()
{
    if (m_screen)
        m_screen->stopGameLoop();
}

void MainControllerLink::updateUserInfo()
{
    if (m_screen)
        m_screen->updateUserInfo();
}

} // namespace tessaly
