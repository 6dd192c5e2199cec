#include "app/links/QuestDialogueLink.h"

#include "quests/ActionObject.h"
#include "quests/CharacterConversationController.h"
#include "quests/QuestPopupData.h"
#include "shell/ViewManager.h"

namespace tessaly {

namespace {

// The dialogue holds its delegate weakly; the one waiting is kept here (one dialogue at a time).
class SceneDialogueDelegate : public CharacterConversationControllerDelegate {
public:
    explicit SceneDialogueDelegate(std::function<void(int)> closed)
        : m_closed(std::move(closed))
    {
    }
    void viewClosed(const Value&, int type) override
    {
        if (auto closed = std::move(m_closed))
            closed(type);
    }

private:
    std::function<void(int)> m_closed;
};

std::shared_ptr<SceneDialogueDelegate>& sceneDialogueDelegateSlot()
{
    static std::shared_ptr<SceneDialogueDelegate> waiting;
    return waiting;
}

} // namespace

void QuestDialogueLink::showSceneDialogue(
    std::shared_ptr<ActionObject> action, int type, std::function<void(int type)> closed)
{
    auto delegate = std::make_shared<SceneDialogueDelegate>(std::move(closed));
    sceneDialogueDelegateSlot() = delegate;
    auto dialogue = CharacterConversationController::getInstance();
    dialogue->showInterstitialCharacterConversion(true, QuestPopupData::forAction(std::move(action)), delegate, type);
    auto views = ViewManager::sharedInstance();
    if (const auto& layer = views->hogLayer()) {
        layer->addSubview(dialogue->view());
        ViewManager::setCustomFont(*dialogue->view());
    }
}

void QuestDialogueLink::forgetWaitingDialogue()
{
    sceneDialogueDelegateSlot().reset();
}

} // namespace tessaly
