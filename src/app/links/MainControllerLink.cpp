#include "app/links/MainControllerLink.h"

#include "app/GameViewController.h"

namespace tessaly {

MainControllerLink::MainControllerLink(std::shared_ptr<GameViewController> controller)
    : m_controller(std::move(controller))
{
}

bool MainControllerLink::isSystemReady() const
{
    return m_controller && m_controller->isSystemReady();
}

void MainControllerLink::setStopGameLoading(bool stop)
{
    if (m_controller)
        m_controller->setStopGameLoading(stop);
}

void MainControllerLink::startGameLoop()
{
    if (m_controller)
        m_controller->startGameLoop();
}

void MainControllerLink::stopGameLoop()
{
    if (m_controller)
        m_controller->stopGameLoop();
}

void MainControllerLink::updateUserInfo()
{
    if (m_controller)
        m_controller->updateUserInfo();
}

} // namespace tessaly
