#include "quests/TutorialManager.h"

#include "foundation/NotificationCenter.h"

namespace tessaly {

namespace {

std::shared_ptr<TutorialManager>& tutorialManagerSlot()
{
    static std::shared_ptr<TutorialManager> manager;
    return manager;
}

} // namespace

std::shared_ptr<TutorialManager> TutorialManager::sharedInstance()
{
    auto& slot = tutorialManagerSlot();
    if (!slot) {
        slot = std::make_shared<TutorialManager>();
        std::weak_ptr<TutorialManager> weak = slot;
        NotificationCenter::defaultCenter().addObserver(kTutorialStepNotification, nullptr,
            std::weak_ptr<const void>(slot), [weak](const Notification& notification) {
                if (auto self = weak.lock())
                    self->TutorialStepNotificationObserver(notification);
            });
    }
    return slot;
}

std::shared_ptr<TutorialManager> TutorialManager::existingInstance()
{
    return tutorialManagerSlot();
}

void TutorialManager::resetSharedInstanceForTests()
{
    auto& slot = tutorialManagerSlot();
    if (slot)
        NotificationCenter::defaultCenter().removeObserver(slot.get());
    slot.reset();
}

TutorialManager::TutorialManager() = default;
TutorialManager::~TutorialManager() = default;

void TutorialManager::TutorialStepNotificationObserver(const Notification& notification) { }
void TutorialManager::TutorialStepObserverLocal(const Value& info) { }
void TutorialManager::ShowTutorialStep(int step)
{
    m_currentTutorialStep = step;
}
void TutorialManager::CleanUpTutorialStep(int step) { }
void TutorialManager::questButtonPressed() { }
void TutorialManager::executionCompletedWithActionId(int, const Value&) { }
void TutorialManager::dispatch(const Value&) { }

} // namespace tessaly
