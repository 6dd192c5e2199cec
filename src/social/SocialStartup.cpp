#include "social/SocialStartup.h"

#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/StartupCommandAction.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/RecordFields.h"
#include "social/FriendModel.h"

namespace tessaly {

namespace {

std::shared_ptr<ISocialStartup>& sharedSlot()
{
    static std::shared_ptr<ISocialStartup> instance;
    return instance;
}

} // namespace

std::shared_ptr<ISocialStartup> ISocialStartup::sharedInstance()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<SocialStartup>();
    return slot;
}

std::shared_ptr<ISocialStartup> ISocialStartup::install(std::shared_ptr<ISocialStartup> instance)
{
    auto previous = std::move(sharedSlot());
    sharedSlot() = std::move(instance);
    return previous;
}

void SocialStartup::initializeAllFriends()
{
    m_runner->run(kGetAllFriendsActionId, { kGetAllFriendsAction, Value(), false, [](const Value& reply) {
                                               FriendModel::sharedInstance()->setNeighborList(neighboursOf(reply));
                                           } });
}

std::vector<std::shared_ptr<BaseUserVO>> SocialStartup::neighboursOf(const Value& reply)
{
    return recordsOf<BaseUserVO>(reply[kPayloadKey][kNeighborsKey][kListKey]);
}

void SocialStartup::getAllGifts()
{
    m_runner->run(kGetAllGiftsActionId, { kGetAllGiftsAction, Value(), false, {} });
}

void registerSocialActions(ActionManager& manager)
{
    manager.registerAction(SocialStartup::kGetAllFriendsAction, [] {
        return std::make_shared<StartupCommandAction>(SocialStartup::kGetAllFriendsActionCommand, Value::array());
    });
    manager.registerAction(SocialStartup::kGetAllGiftsAction, [] {
        return std::make_shared<StartupCommandAction>(SocialStartup::kGetAllGiftsActionCommand, Value::array());
    });
}

} // namespace tessaly
