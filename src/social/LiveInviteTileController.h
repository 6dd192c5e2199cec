#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class KIVResult;
class KIVUser;
class Label;
class ServerSession;
class SocialUser;
class UrlTask;
class View;

// The live invite tile's card (layout "LiveTile"): draws a record of the manager (a network to log
// in to, a friend or contact to invite, another game), sends what a tap proposes and follows the
// invitation's result. It is the delegate of the contact reward call and does nothing with its
// answer. Main thread.
class LiveInviteTileController : public LayoutOwner,
                                 public ActionManagerDelegate,
                                 public std::enable_shared_from_this<LiveInviteTileController> {
public:
    static constexpr const char* kLayoutName = "LiveTile";
    static constexpr int kRewardActionId = 12313;
    static constexpr int kContactRewardEvent = 1;
    static constexpr int kFacebookInviteFailed = 5;
    static constexpr double kPictureTimeoutSeconds = 60;

    // A tile with its layout loaded (a bare view when the layout is missing).
    // The tile's reward call goes to the game of that server session (the innermost open one
    // without it).
    static std::shared_ptr<LiveInviteTileController> create(std::weak_ptr<ServerSession> server = {});
    ~LiveInviteTileController() override;
    LiveInviteTileController(const LiveInviteTileController&) = delete;
    LiveInviteTileController& operator=(const LiveInviteTileController&) = delete;

    void updateTile(const Value& record);
    void inviteTileButtonPressed();
    void inviteSendToUsers(const Notification& notification);
    static std::shared_ptr<KIVResult> unpackKIVResultForProvider(int provider, const KIVResult& metaResult);
    void executionCompletedWithActionId(int actionId, const Value& object) override;

    // {"type", "name", "button", "buttonEnabled", "checkMark", "incentive", "incentiveIcon",
    // "thumbnail"} as drawn.
    Value state() const;

    std::shared_ptr<View> view;
    std::shared_ptr<Label> nameText;
    std::shared_ptr<ImageView> thumbnailImage;
    std::shared_ptr<View> thumbnailView;
    std::shared_ptr<Button> invite;
    std::shared_ptr<Label> buttonText;
    std::shared_ptr<View> incentvieView;
    std::shared_ptr<Label> incentiveCost;
    std::shared_ptr<ImageView> silverIcon;
    std::shared_ptr<ImageView> checkMark;
    int type = 0;
    int networkType = 0;
    std::shared_ptr<KIVUser> kivUser;
    std::shared_ptr<SocialUser> socialUser;
    std::shared_ptr<KIVUser> sendInviteKIVUser;
    std::optional<std::string> operationKey;
    Value xPromoData;

private:
    explicit LiveInviteTileController(std::weak_ptr<ServerSession> server);
    void init();
    // An offer's picture named by its address: fetched, shown when it arrives (the default
    // picture stays when it fails or the content changed meanwhile).
    void loadPictureFromAddress(const std::string& address);
    void dropPictureTask();
    std::shared_ptr<UrlTask> m_pictureTask;
    std::string m_thumbnailName;
    std::string m_iconName;
    std::weak_ptr<ServerSession> m_server;
};

} // namespace tessaly
