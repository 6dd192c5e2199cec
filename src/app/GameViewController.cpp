#include "app/GameViewController.h"

#include "isoEngine/building/IGamePlayUpdater.h"

#include <algorithm>

namespace tessaly {

namespace {

std::shared_ptr<GameViewController>& sharedSlot()
{
    static std::shared_ptr<GameViewController> instance;
    return instance;
}

} // namespace

GameViewController::GameViewController() = default;

GameViewController::~GameViewController()
{
    stopGameLoop();
    stopGameplayLoop();
}

std::shared_ptr<GameViewController> GameViewController::sharedInstance()
{
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<GameViewController>();
    }
    return slot;
}

std::shared_ptr<GameViewController> GameViewController::install(std::shared_ptr<GameViewController> controller)
{
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(controller);
    return previous;
}

void GameViewController::startGameLoop()
{
    if (!m_displayLink) {
        m_displayLink = std::make_unique<DisplayLink>(RunLoop::main(), [this](DisplayLink& link) { render(link); });
    }
    // Before the system is ready the link exists but does not fire.
    if (m_isSystemReady && !m_displayLinkAddedToRunLoop) {
        m_displayLink->start();
        m_displayLinkAddedToRunLoop = true;
    }
}

void GameViewController::stopGameLoop()
{
    if (m_displayLink) {
        m_displayLink->stop();
        m_displayLink.reset();
    }
    m_displayLinkAddedToRunLoop = false;
}

void GameViewController::setAnimationFrameInterval(int interval)
{
    if (interval >= 1) {
        m_animationFrameInterval = interval;
    }
}

void GameViewController::startGameplayLoop()
{
    stopGameplayLoop();
    const double interval = m_isTutorialMode ? kTutorialGameplayInterval : kGameplayInterval;
    m_gameplayTimer = RunLoop::main().scheduleTimer(interval, true, [this](Timer&) { gameplayTick(); });
}

void GameViewController::stopGameplayLoop()
{
    if (m_gameplayTimer) {
        m_gameplayTimer->invalidate();
        m_gameplayTimer.reset();
    }
}

void GameViewController::addToGamplayQueue(std::shared_ptr<IGamePlayUpdater> object)
{
    if (object) {
        m_gameplayUpdateObjects.push_back(std::move(object));
    }
}

void GameViewController::removeFromGameplayQueue(const std::shared_ptr<IGamePlayUpdater>& object)
{
    if (!object || m_gameplayUpdateObjects.empty()) {
        return;
    }
    std::erase(m_gameplayUpdateObjects, object);
}

void GameViewController::gameplayTick()
{
    // Tick over a snapshot: an object that leaves the queue during its tick must not make the next
    // one miss its turn, and one removed during the round is not ticked after its removal.
    const auto round = m_gameplayUpdateObjects;
    for (const auto& object : round) {
        if (std::find(m_gameplayUpdateObjects.begin(), m_gameplayUpdateObjects.end(), object)
            != m_gameplayUpdateObjects.end()) {
            object->tick();
        }
    }
}

void GameViewController::render(DisplayLink&) { }

void GameViewController::updateUserInfo() { }

void GameViewController::executionCompletedWithActionId(int, const Value&) { }

void GameViewController::didReceiveMemoryWarning()
{
    ViewController::didReceiveMemoryWarning();
}

} // namespace tessaly
