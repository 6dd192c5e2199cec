#pragma once

#include "foundation/NotificationCenter.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/basegrid/BaseGridView.h"
#include "social/InviteSupport.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class KIVResult;
class Label;
class SocialUser;
class ServerSession;
class View;
class ViewManager;

// The contacts section of the invite screen: the address-book contacts with an e-mail address
// who were not invited in the last 48 hours, a name search, and the send button, which opens the
// mail composer with an HTML invitation and a picture of the garden. Contacts the player sent it
// to are remembered and earn the invitation reward.
class NativeContactsInviteController : public BaseGridView,
                                       public LayoutOwner,
                                       public invite::SearchFieldDelegate,
                                       public ActionManagerDelegate {
public:
    static constexpr const char* kLayoutName = "NativeContactsInvite";
    static constexpr const char* kIncentiveEvent = invite::kContactsIncentiveEvent;
    static constexpr int kRewardActionId = 12313;
    static constexpr int kRewardEvent = 1;
    static constexpr int kComposerCancelled = 6;
    static constexpr const char* kNoMission = "my next mission";

    // Makes the section, loads its layout and asks for the contacts; none without the layout.
    static std::shared_ptr<NativeContactsInviteController> create(std::weak_ptr<ViewManager> views);
    ~NativeContactsInviteController() override;

    void loadUserData(const Notification& notification);
    void inviteSendToUsers(const Notification& notification);
    void sendButtonClicked();
    std::string createEmail() const;
    void applySearch(const std::string& text) override;
    static std::shared_ptr<KIVResult> unpackKIVResultForProvider(int provider, const KIVResult& metaResult);

    // The reward call's completion changes nothing here.
    void executionCompletedWithActionId(int, const Value&) override { }

    // The contacts the grid shows now (after any search).
    const std::vector<std::shared_ptr<SocialUser>>& shownContacts() const { return m_shown; }

    std::shared_ptr<View> view, inviteIncentive;
    std::shared_ptr<Label> noFriendsLeft, tapToIvite;
    std::shared_ptr<Button> sendButton;
    std::shared_ptr<TextField> searchField;
    std::vector<std::shared_ptr<SocialUser>> nativeContactArray;
    std::vector<std::shared_ptr<SocialUser>> sendListSocialUser;
    std::optional<std::string> operationKey;

private:
    explicit NativeContactsInviteController(std::weak_ptr<ViewManager> views);
    // The game of the view manager the page draws on.
    ServerSession& server() const;

    std::weak_ptr<ViewManager> m_views;
    bool init();
    void showContacts(std::vector<std::shared_ptr<SocialUser>> people);

    std::vector<std::shared_ptr<SocialUser>> m_shown;
};

} // namespace tessaly
