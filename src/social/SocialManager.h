#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/boot/StartupDone.h"
#include "shell/SharedNames.h"
#include "social/GiftManager.h"
#include "social/ISocialStartup.h"
#include "social/VisitPopups.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

class Control;
class FriendModel;
class ISocialGameHost;
class ISocialManagerHost;
class KIVInviteInfo;
class KIVUser;
class SocialUser;
class View;
class MissionVO;
class GameRulesVO;
class ServerSession;
class SocialSession;
class ViewManager;
class VisitFriendsGardenController;

// The one coordinator of the social features. It logs in to the edition's networks through the
// facade and asks each for the player's friends, turns the friends into social users (remembering
// who was invited), asks the game server which of them play, loads the neighbours at start-up and
// again 5 s after the last answered request, sends the answers to neighbour and inbox requests and
// counts those still unanswered, and offers the invitation services every invite screen shares.
// One instance for each game session, which makes it with the game's server session and itself.
// Main thread only.
class SocialManager : public ISocialStartup,
                      public ActionManagerDelegate,
                      public std::enable_shared_from_this<SocialManager> {
public:
    // Action ids of the manager's calls.
    static constexpr int kRequestsGetId = 100;
    static constexpr int kPlayIdInviteId = 2991;
    static constexpr int kNeighbourReloadId = 10002;
    static constexpr int kFriendRequestSentId = 10003;
    static constexpr int kFriendRequestAcceptedId = 10004;
    static constexpr int kFriendRequestIgnoredId = 10005;
    static constexpr int kFacebookRequestKind = 10006;
    static constexpr int kCommunityRequestKind = 10007;
    static constexpr int kBulkInviteId = 10008;
    static constexpr int kAppFriendsId = 10009;
    // The Facebook mapping calls' own ids.
    static constexpr int kMapUserId = 10031;
    static constexpr int kMapFriendsId = 10032;
    static constexpr int kFirstInboxKind = 10010;
    static constexpr int kLastInboxKind = 10015;
    // Request-answer kinds.
    static constexpr int kNeighbourAccepted = 10010;
    static constexpr int kChallengeAccepted = 10011;
    static constexpr int kGiftAccepted = 10012;
    static constexpr int kNeighbourIgnored = 10013;
    static constexpr int kChallengeIgnored = 10014;
    static constexpr int kMaterialAnswered = 10015;
    static constexpr int kStartupFriendsId = 10899;
    static constexpr int kGetAllGiftsId = 10001;
    static constexpr int kMuseumLoadId = 10000;
    static constexpr int kNeighbourGardenBuiltId = 10001;
    static constexpr int kLikeGardenId = 76638;

    // Visit requests (visiting_target), read once per frame.
    static constexpr int kVisitNothing = 50001;
    static constexpr int kVisitHome = 50002;
    static constexpr int kVisitNeighbour = 50003;
    static constexpr double kHomeBuildDelay = 0.1;

    static constexpr double kRefreshDelay = 5.0;
    static constexpr double kInviteBatchInterval = 5.0;
    static constexpr double kInvitedFor = 172800.0;
    static constexpr std::int32_t kAppFriendAsked = 2147483647;

    // Notifications.
    static constexpr const char* kUpdateSocialData = "UPDATE_SOCIAL_DATA";
    static constexpr const char* kSocialUserDataUpdated = "SOCIAL_USER_DATA_UPDATED";
    static constexpr const char* kFacebookLogin = "facebookLogin";
    static constexpr const char* kUpdateFreeInvite = "UpdateFreeInvite";

    // User defaults.
    static constexpr const char* kMessagesShownOnce = "MESSAGES SHOWN ONCE";
    static constexpr const char* kDailyInviteCount = "DailyInviteCount";
    static constexpr const char* kDailyInviteTime = "DailyInviteTime";

    // Caches-folder dictionary: neighbour uid -> server time of the last gift sent to them.
    static constexpr int kMessagesTab = 1;

    static std::shared_ptr<SocialManager> sharedInstance();
    // The manager when one was made, without making one.
    static std::shared_ptr<SocialManager> existingInstance();

    // The game's server session the manager reaches.
    ServerSession& server() const;
    const std::weak_ptr<ServerSession>& serverHandle() const { return m_server; }
    // The social session that made the manager; none once it has ended.
    std::shared_ptr<SocialSession> social() const { return m_social.lock(); }

    ~SocialManager() override;
    SocialManager(const SocialManager&) = delete;
    SocialManager& operator=(const SocialManager&) = delete;

    // ---- Start-up loads (the start-up phase machine's).
    void initializeAllFriends(StartupDone done) override;
    void getAllGifts(StartupDone done) override;

    // ---- Logins: the facade's operation key, none when no provider qualified.
    std::optional<std::string> logInToFacebook();
    std::optional<std::string> logInToOpenfeint();
    std::optional<std::string> logInToGamecenter();
    // The settings each login hands the facade.
    Value facebookLoginSettings() const;
    Value openFeintLoginSettings() const;

    void loginComplete(const Notification& notification);
    void loadUserData(const Notification& notification);
    void sendBulkGetAppFriendsRequest();
    static void parseGetAllFriends(const Value& reply);

    // ---- Requests and answers.
    void sendRequestGetAction();
    void acceptFriendRequest(const std::string& requestId);
    void acceptFriendRequest(const std::string& requestId, int kind);
    void ignoreFriendRequest(const std::string& requestId);
    void ignoreFriendRequest(const std::string& requestId, int kind);
    // A neighbour request; `snTypeIds` (network type -> ids) goes as the second argument when given.
    void sendFriendRequest(const Value& ids, int kind, const Value& snTypeIds = Value());
    int numPendingRequests() const { return m_numPendingRequests; }
    void setNumPendingRequests(int count);
    void startOrResetTimer();
    void updateMessageCounter();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // ---- Social users of the friends results.
    // None before any friends result.
    std::optional<std::vector<std::shared_ptr<SocialUser>>> getSocialUsersWithKIV(int filter) const;
    std::vector<std::shared_ptr<SocialUser>> getUninvitedSocialUsersWithKIV(int filter) const;
    void removeOldSocialUsers(int provider);
    std::size_t socialUserCount() const { return m_socialUsers ? m_socialUsers->size() : 0; }
    std::size_t contactCount() const { return m_contacts.size(); }

    void launchFirstTimeSocial();

    // ---- Neighbour visits.
    // Asks for a visit (carried out at the next frame); the caller closes the social popup.
    void visitFriendGardenwithId(const std::string& uid, const std::string& gardenName, int source);
    // The render loop, once per frame: carries out a pending visit request.
    void pollVisitTarget();
    void visitNeighbor();
    void visitBackToSelf();
    // The bottom bar's back button in a neighbour's garden.
    void handleEvents(Control* sender);
    // The end of a garden switch, both ways (the garden builder's own-garden completion too).
    void gardenSwitchCompleted();
    // A Blitz round on the mission's scene; none does nothing.
    void gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission);
    // The visit banner's like button.
    void likeVisitedGarden();
    // The scene's end hides the banner's Blitz mark and stops its hop.
    void hideBlitzExclamation();
    // The view manager's visit banner, shown over the garden during a visit.
    void updateVisitGardenUI(const std::string& name, int level, int likes, bool likeAllowed);
    void removeVisitGardenUI();
    const std::shared_ptr<VisitFriendsGardenController>& visitFriendsGardenController() const { return m_visitBanner; }

    // ---- Invitations.
    std::string getInviteDataKey(const KIVUser& user) const;
    bool getAndUpdateUserInviteData(KIVUser& user) const;
    void setUserInviteData(const KIVUser& user) const;
    std::optional<std::string> sendSocialInvite(const std::shared_ptr<KIVUser>& user);
    void addInviteRequestToList(const std::shared_ptr<SocialUser>& user);
    void sendBulkInviteRequests();
    // The batch timer, when it is not running already.
    void startInviteTimer();
    // What an invitation through the networks of the mask says, in the words of the session's game.
    static std::shared_ptr<KIVInviteInfo> getInviteInfo(ServerSession& server, int mask);
    // The reward line beside an invite or join button; none without a reward amount.
    static std::shared_ptr<View> getInviteIncentiveText(ServerSession& server, const std::string& event);
    static std::string getProviderString(int providerBit);
    void sendInviteRequestwithPlayid(const std::string& playId);
    // The Facebook mapping calls: the player's Facebook id as a further network of the game user,
    // and which of the given Facebook friends play (they become the friend model's Facebook
    // friends, and the manager counts Facebook as connected).
    void mapUserRequest(const std::string& facebookUserId);
    void mapSecondaryRequest(const Value& friendIds);

    // ---- Fields.
    bool isFacebookConnected = false;
    bool getKivUserCall = false;
    bool isGetPhotoAllowed = false;
    bool m_isRequestProccessed = false;
    int currentProcessedRequestId = 0;
    int numSelectedGCInvitingUsers = 0;
    int visiting_target = kVisitNothing;
    std::string visiting_neighbor;
    std::string visiting_neighbor_gardenName;
    int visiting_source = 0;
    std::optional<std::string> operationKey;
    const std::vector<std::shared_ptr<SocialUser>>& requestList() const { return m_requestList; }
    // The invitations of the batch sent, kept until the server answers it.
    const std::vector<std::shared_ptr<SocialUser>>& requestsInFlight() const { return m_requestsInFlight; }
    bool isInviteTimerRunning() const { return m_requestTimer != nullptr; }
    bool isRefreshScheduled() const { return m_messageCountUpdateTimer != nullptr; }
    // The start-up friends load failed and is asked again at the next return to the foreground.
    bool friendsReloadOwed() const { return m_friendsReloadOwed; }

private:
    friend class SocialSession;
    // The manager's popups, notices and visit banner go through the social session's view manager.
    SocialManager(std::weak_ptr<ServerSession> server, std::weak_ptr<SocialSession> social);
    std::shared_ptr<ViewManager> views() const;
    // The session's hosts and the game's friend model; none once the session has ended.
    std::shared_ptr<ISocialManagerHost> managerHost() const;
    std::shared_ptr<ISocialGameHost> gameHost() const;
    std::shared_ptr<FriendModel> friendModel() const;
    std::shared_ptr<GameRulesVO> rules() const;
    void init();
    void runAction(int actionId, const char* actionName, Value parameters);
    void storeSocialUser(const std::string& key, std::shared_ptr<SocialUser> user);
    void applyReply(int actionId, const Value& object);
    void playIdInviteAnswered(const Value& object, bool succeeded);
    void facebookFriendsMapped(const Value& reply);
    // The batch of invitations sent has its answer: dropped once taken, queued again otherwise.
    void bulkInviteAnswered(bool succeeded);
    void returnedToForeground();
    // An inbox answer's reply: the kind's own steps, then the tail.
    void inboxAnswered(int kind, const Value& reply);
    void inboxTail(int kind);
    // False when the challenge's scene could not start for lack of energy (the tail is done).
    bool challengeAccepted(int requestId);
    void giftAccepted(int requestId, const Value& reply);
    void museumLoaded(const Value& dataVO);
    void museumLoadFailed();
    void neighbourGardenShown();

    std::weak_ptr<ServerSession> m_server;
    std::weak_ptr<SocialSession> m_social;
    std::optional<std::vector<std::pair<std::string, std::shared_ptr<SocialUser>>>> m_socialUsers;
    std::vector<std::pair<std::string, std::shared_ptr<KIVUser>>> m_contacts;
    std::vector<std::shared_ptr<SocialUser>> m_requestList;
    std::vector<std::shared_ptr<SocialUser>> m_requestsInFlight;
    TimerRef m_requestTimer;
    TimerRef m_messageCountUpdateTimer;
    int m_numPendingRequests = 0;
    bool m_friendsReloadOwed = false;
    StartupDone m_friendsDone;
    TimerRef m_homeBuildTimer;
    std::shared_ptr<VisitFriendsGardenController> m_visitBanner;
};

} // namespace tessaly
