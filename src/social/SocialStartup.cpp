#include "social/SocialStartup.h"

#include "amf/RecordRegistry.h"
#include "server/Logger/TraceLog.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/RecordFields.h"
#include "shell/ViewManager.h"
#include "social/AddMoreNeighborPopUp.h"
#include "social/ChallengeManager.h"
#include "social/ChallengeVO.h"
#include "social/ChangePlayIDPopup.h"
#include "social/CommunityUserVO.h"
#include "social/FirstFacebookLoginPopUp.h"
#include "social/FreeInviteTile.h"
#include "social/FreeInviteViewController.h"
#include "social/FriendModel.h"
#include "social/GetAllFriendsAction.h"
#include "social/GiftActions.h"
#include "social/GiftManager.h"
#include "social/GiftVO.h"
#include "social/InviteViewController.h"
#include "social/LoadMuseumVO.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"
#include "social/RequestInboxVO.h"
#include "social/SocialActions.h"
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"
#include "social/UserLikedGardensVO.h"
#include "social/UserTileView.h"
#include "social/VisitPopups.h"

namespace tessaly {

std::shared_ptr<ISocialStartup> ISocialStartup::sharedInstance()
{
    return SocialManager::sharedInstance();
}

void SocialStartup::initializeAllFriends()
{
    m_runner->run(kGetAllFriendsActionId, { names::kGetAllFriendsAction, Value(), false, &parseGetAllFriends });
}

std::vector<std::shared_ptr<NeighborVO>> SocialStartup::neighboursOf(const Value& reply)
{
    return recordsOf<NeighborVO>(reply[kPayloadKey][kNeighborsKey][kListKey]);
}

std::vector<std::shared_ptr<CommunityUserVO>> SocialStartup::communityOf(const Value& reply)
{
    return recordsOf<CommunityUserVO>(reply[kPayloadKey][kNonNeighborsKey][kCommunityKey][kListKey]);
}

std::vector<std::shared_ptr<PendingUserVO>> SocialStartup::pendingOf(const Value& reply, const char* direction)
{
    return recordsOf<PendingUserVO>(reply[kPayloadKey][kNonNeighborsKey][kPendingKey][direction][kListKey]);
}

void SocialStartup::parseGetAllFriends(const Value& reply)
{
    auto friends = FriendModel::sharedInstance();
    friends->setNeighborList(neighboursOf(reply));
    friends->setCommunityList(communityOf(reply));
    friends->setInPendingUserList(pendingOf(reply, kInKey));
    friends->setOutPendingUserList(pendingOf(reply, kOutKey));
}

void SocialStartup::getAllGifts()
{
    GiftManager::sharedInstance()->getAllGifts();
}

void registerSocialActions(ActionManager& manager)
{
    manager.registerAction<GetAllFriendsAction>(GetAllFriendsAction::kClassName);
    manager.registerAction<GetAppFriendsAction>(GetAppFriendsAction::kClassName);
    manager.registerAction<MapSecondaryUserAction>(MapSecondaryUserAction::kClassName);
    manager.registerAction<AppFriendsOnSecondaryAction>(AppFriendsOnSecondaryAction::kClassName);
    manager.registerAction<SocialRequestSend>(SocialRequestSend::kClassName);
    manager.registerAction<SocialRequestSendWithPlayID>(SocialRequestSendWithPlayID::kClassName);
    manager.registerAction<RequestsGetAction>(RequestsGetAction::kClassName);
    manager.registerAction<MuseumLoadAction>(MuseumLoadAction::kClassName);
    manager.registerAction<GetAllChallengesAction>(GetAllChallengesAction::kClassName);
    manager.registerAction<ChallengeSendAction>(ChallengeSendAction::kClassName);
    manager.registerAction<ChallengeAcceptAction>(ChallengeAcceptAction::kClassName);
    manager.registerAction<ChallengeDeclineAction>(ChallengeDeclineAction::kClassName);
    manager.registerAction<GetFriendChallengeAction>(GetFriendChallengeAction::kClassName);
    manager.registerAction<SocialRequestAccept>(SocialRequestAccept::kClassName);
    manager.registerAction<SocialRequestIgnore>(SocialRequestIgnore::kClassName);
    manager.registerAction<ChangePlayIDAction>(ChangePlayIDAction::kClassName);
    manager.registerAction<ChangeNetworkAction>(ChangeNetworkAction::kClassName);
    manager.registerAction<CollectRewardAction>(CollectRewardAction::kClassName);
    manager.registerAction<AddNetworkAction>(AddNetworkAction::kClassName);
    manager.registerAction<GetCommunityNeighbourAction>(GetCommunityNeighbourAction::kClassName);
    registerGiftActions(manager);
}

void registerSocialRecords(RecordRegistry& registry)
{
    registry.add<NeighborVO>(NeighborVO::kClassName);
    registry.add<CommunityUserVO>(CommunityUserVO::kClassName);
    registry.add<PendingUserVO>(PendingUserVO::kClassName);
    registry.add<RequestInboxVO>(RequestInboxVO::kClassName);
    registry.add<LoadMuseumVO>(LoadMuseumVO::kClassName);
    registry.add<ChallengeVO>(ChallengeVO::kClassName);
    registry.add<NeighborBonusVisitVO>(NeighborBonusVisitVO::kClassName);
    registry.add<GiftVO>(GiftVO::kClassName);
    registry.add<GiftsVO>(GiftsVO::kClassName);
    registry.add<UserLikedGardensVO>(UserLikedGardensVO::kClassName);
}

void registerSocialPopups(ViewManager& manager)
{
    manager.registerPopupClass(ChangePlayIDPopup::kClassName, [] { return std::make_shared<ChangePlayIDPopup>(); });
    manager.registerPopupClass(FreeInvitesPanel::kClassName, [] { return std::make_shared<FreeInvitesPanel>(); });
    manager.registerPopupClass(VisitGardenPopup::kClassName, [] { return std::make_shared<VisitGardenPopup>(); });
    manager.registerPopupClass(SocialPopUp::kClassName, [] { return std::make_shared<SocialPopUp>(); });
    manager.registerPopupClass(
        RewardVisitNeighbourPopUp::kClassName, [] { return std::make_shared<RewardVisitNeighbourPopUp>(); });
    BaseGridTileView::registry().add<FreeInviteTile>(FreeInviteTile::kClassName);
    manager.registerPopupClass(
        AddMoreNeighborPopUp::kClassName, [] { return std::make_shared<AddMoreNeighborPopUp>(); });
    manager.registerPopupClass(
        FirstFacebookLoginPopUp::kClassName, [] { return std::make_shared<FirstFacebookLoginPopUp>(); });
    manager.registerPopupClass(InviteViewPanel::kClassName, [] { return std::make_shared<InviteViewPanel>(); });
    BaseGridTileView::registry().add<UserTileView>(UserTileView::kClassName);
}

void registerSocialModels(ModelManager& manager)
{
    manager.registerModel<FriendModel>(FriendModel::kClassName);
}

} // namespace tessaly
