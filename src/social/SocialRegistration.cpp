/*
 * Binds the social classes to the names they are made by, so code that holds only a name can get
 * the matching object. Each function fills the registry its caller passes in, and the popup
 * function also writes to the grid tile registry, which it reaches through BaseGridTileView
 * instead of a parameter. The functions share no state and do not call each other, so their order
 * among themselves does not matter; what matters is that a name is registered before something is
 * asked for by it.
 */
#include "social/SocialRegistration.h"

#include "amf/RecordRegistry.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/ModelManager.h"
#include "shell/ViewManager.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "social/AddMoreNeighborPopUp.h"
#include "social/ChallengeManager.h"
#include "social/ChallengeVO.h"
#include "social/ChangePlayIDPopup.h"
#include "social/CommunityUserVO.h"
#include "social/FirstFacebookLoginPopUp.h"
#include "social/FreeInviteTile.h"
#include "social/FriendModel.h"
#include "social/GetAllFriendsAction.h"
#include "social/GiftSentPopup.h"
#include "social/GiftTileView.h"
#include "social/GiftVO.h"
#include "social/InviteViewController.h"
#include "social/LoadMuseumVO.h"
#include "social/NeighborTileView.h"
#include "social/NeighborVO.h"
#include "social/PendingUserVO.h"
#include "social/RequestInboxVO.h"
#include "social/SocialActions.h"
#include "social/SocialPopUp.h"
#include "social/SocialPostPreviewPopup.h"
#include "social/UserLikedGardensVO.h"
#include "social/UserTileView.h"
#include "social/VisitPopups.h"

namespace tessaly {

void registerSocialActions(ActionManager& manager)
{
    // The type and its name come from the same class on each line, so a renamed kClassName needs
    // no change here. A new action made by name needs a line of its own.
    manager.registerAction<GetAllFriendsAction>(GetAllFriendsAction::kClassName);
    manager.registerAction<MapSecondaryUserAction>(MapSecondaryUserAction::kClassName);
    manager.registerAction<AppFriendsOnSecondaryAction>(AppFriendsOnSecondaryAction::kClassName);
    manager.registerAction<SocialRequestSend>(SocialRequestSend::kClassName);
    manager.registerAction<RequestsGetAction>(RequestsGetAction::kClassName);
    manager.registerAction<MuseumLoadAction>(MuseumLoadAction::kClassName);
    manager.registerAction<GetAllChallengesAction>(GetAllChallengesAction::kClassName);
    manager.registerAction<ChallengeSendAction>(ChallengeSendAction::kClassName);
    manager.registerAction<ChallengeAcceptAction>(ChallengeAcceptAction::kClassName);
    manager.registerAction<ChallengeDeclineAction>(ChallengeDeclineAction::kClassName);
    manager.registerAction<SocialRequestAccept>(SocialRequestAccept::kClassName);
    manager.registerAction<SocialRequestIgnore>(SocialRequestIgnore::kClassName);
}

void registerSocialPopups(ViewManager& manager)
{
    // InviteViewPanel is the invite screen on its own, as the developer's script step opens it (the
    // social popup makes its own page of it).
    manager.registerPopupTypes<ChangePlayIDPopup, VisitGardenPopup, SocialPopUp, RewardVisitNeighbourPopUp,
        AddMoreNeighborPopUp, FirstFacebookLoginPopUp, InviteViewPanel, GiftSentPopup, SocialPostPreviewPopup>();
    // Tiles go into a static registry, whichever view manager was passed in, and give their names
    // explicitly, unlike the popups above, which are passed as types alone.
    BaseGridTileView::registry().add<FreeInviteTile>(FreeInviteTile::kClassName);
    BaseGridTileView::registry().add<UserTileView>(UserTileView::kClassName);
    BaseGridTileView::registry().add<NeighborTileView>(NeighborTileView::kClassName);
    BaseGridTileView::registry().add<GiftTileView>(GiftTileView::kClassName);
}

void registerSocialRecords(RecordRegistry& registry)
{
    // GiftVO and GiftsVO are separate entries: a line covers just the type it names, so a record
    // that holds others does not register them.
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

void registerSocialModels(ModelManager& manager)
{
    // SocialStartup fills this model and SocialUser::isNeighbor searches it. Both check for a null
    // model first, so a missing one shows as nobody being a neighbour, not as a crash.
    manager.registerModel<FriendModel>(FriendModel::kClassName);
}

} // namespace tessaly
