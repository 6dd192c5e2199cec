#pragma once

#include "foundation/Value.h"
#include "services/MicroblogClient.h"
#include "ui/AlertView.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Button;
class Label;
class ServerSession;
class View;
class ViewManager;

// The microblog page of the invite screen ("zh_cn/"): logs the player in to the microblog and out
// again, and invites friends by posting the game's short store address with the player's play ID
// to the player's own microblog, after showing the post in the post preview. The page is the
// microblog client's delegate while it lives and answers each login, logout and failed login with
// an alert and the buttons of the new state.
class SinaInviteController : public LayoutOwner,
                             public MicroblogClientDelegate,
                             public AlertViewDelegate,
                             public std::enable_shared_from_this<SinaInviteController> {
public:
    static constexpr const char* kLayoutName = "SinaInvite";
    static constexpr const char* kTexts = "SinaInvite";
    static constexpr const char* kButtonImage = "btn_green24x24.png";
    static constexpr const char* kInvitePicture = "sinaInvite.png";
    static constexpr const char* kImageCacheFolder = "ImageCacheFolder";
    static constexpr int kLoginAlertTag = 100;
    static constexpr int kLogoutAlertTag = 101;

    // Makes the page and loads its layout; none without it. The page offers the button that
    // empties the image cache when asked to, and by default in developer builds only.
    static std::shared_ptr<SinaInviteController> create(
        std::weak_ptr<ViewManager> views, std::optional<bool> developerTools = std::nullopt);
    ~SinaInviteController() override;

    // The invitation posted for a play ID: texts "2", the store's short address, "3" and the play
    // ID joined by blanks, ending in a full-width full stop.
    static std::string invitationText(const std::string& shortLink, const std::string& playId);
    // The preview's data for the invitation: "linkTitle", "linkBody", "image", "invitePreview".
    Value invitationData() const;
    // Whether the page offers the button that empties the image cache.
    bool developerToolsShown() const { return m_developerTools; }

    // Login button when the client holds no usable login, logout and invite otherwise.
    void toggleLoginLogoutButtons();
    void sinaLoginPressed();
    void sinaLogoutPressed();
    void sinaInvitePressed();
    void update_xml();

    void microblogDidLogIn(MicroblogClient&) override;
    void microblogDidLogOut(MicroblogClient&) override;
    void microblogDidFailToLogIn(MicroblogClient&, const std::string& error) override;
    void alertViewDidDismissWithButtonIndex(AlertView&, int) override { }

    // The last alert the page showed.
    const std::shared_ptr<AlertView>& lastAlert() const { return m_lastAlert; }

    std::shared_ptr<View> view;
    std::shared_ptr<Button> sinaLogin, sinaLogout, sinaInvite, updateXmlButton;
    std::shared_ptr<Label> descLabel, titleLabel;

private:
    explicit SinaInviteController(std::weak_ptr<ViewManager> views);
    // The game of the view manager the page draws on.
    ServerSession& server() const;

    std::weak_ptr<ViewManager> m_views;
    bool init();
    void showAlert(const std::string& message, int tag, bool withDelegate);

    std::shared_ptr<AlertView> m_lastAlert;
    bool m_developerTools = false;
};

} // namespace tessaly
