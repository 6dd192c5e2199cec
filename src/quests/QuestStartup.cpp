/*
 * Gives the start-up its shared quest loader and registers the action that loader runs.
 * getAllAvailableQuests hands the runner an action name and the user id; registerQuestActions must
 * have put that name into the action manager for it to be found.
 */
#include "quests/QuestStartup.h"

#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/StartupCommandAction.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"

namespace tessaly {

namespace {

// The player's user id as the one argument.
Value userIdArguments()
{
    auto models = ModelManager::getModelManagerInstance();
    auto user = models ? models->getModelAs<UserModel>(UserModel::kClassName) : nullptr;
    // The array has one element even when no user or user id is known: the text is then empty.
    return Value::array({ Value(user && user->userId() ? *user->userId() : std::string()) });
}

} // namespace

namespace {

std::shared_ptr<IQuestStartup>& sharedSlot()
{
    static std::shared_ptr<IQuestStartup> instance;
    return instance;
}

} // namespace

std::shared_ptr<IQuestStartup> IQuestStartup::sharedInstance()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<QuestStartup>();
    return slot;
}

std::shared_ptr<IQuestStartup> IQuestStartup::install(std::shared_ptr<IQuestStartup> instance)
{
    // The old loader goes back to the caller, who can restore it later; after install(nullptr) the
    // next sharedInstance() makes a new QuestStartup.
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(instance);
    return previous;
}

void QuestStartup::getAllAvailableQuests()
{
    m_runner->run(kGetAllAvailableQuestsActionId, { kGetAllAvailableQuestsAction, userIdArguments(), true, {} });
}

void registerQuestActions(ActionManager& manager)
{
    manager.registerAction(QuestStartup::kGetAllAvailableQuestsAction, [] {
        return std::make_shared<StartupCommandAction>(
            QuestStartup::kGetAllAvailableQuestsActionCommand, Value::array());
    });
}

} // namespace tessaly
