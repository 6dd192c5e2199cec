/*
 * Opens a character dialogue on the scene layer and reports its closing type through a one-shot
 * delegate.
 */
#include "app/links/QuestDialogueLink.h"

#include "quests/ActionObject.h"
#include "quests/CharacterConversationController.h"
#include "quests/QuestPopupData.h"
#include "shell/ViewManager.h"

namespace tessaly {

namespace {

// Hands the dialogue's closing type on, once.
class SceneDialogueDelegate : public CharacterConversationControllerDelegate {
public:
    explicit SceneDialogueDelegate(std::function<void(int)> closed)
        : m_closed(std::move(closed))
    {
    }
    void viewClosed(const Value&, int type) override
    {
        // The callback is moved to a local first, so it may open another dialogue, which replaces
        // m_waiting and can destroy this delegate while it runs.
        if (auto closed = std::move(m_closed))
            closed(type);
    }

private:
    std::function<void(int)> m_closed;
};

} // namespace

QuestDialogueLink::QuestDialogueLink() = default;
QuestDialogueLink::~QuestDialogueLink() = default;

void QuestDialogueLink::showSceneDialogue(
    std::shared_ptr<ActionObject> action, int type, std::function<void(int type)> closed)
{
    auto delegate = std::make_shared<SceneDialogueDelegate>(std::move(closed));
    // Stored before the dialogue is shown, because it may close at once and its callback may open
    // another; storing afterwards would overwrite the newer delegate.
    m_waiting = delegate;
    auto dialogue = CharacterConversationController::getInstance();
    dialogue->showInterstitialCharacterConversion(true, QuestPopupData::forAction(std::move(action)), delegate, type);
    auto views = ViewManager::sharedInstance();
    if (const auto& layer = views->hogLayer()) {
        layer->addSubview(dialogue->view());
        ViewManager::setCustomFont(*dialogue->view());
    }
}

} // namespace tessaly
