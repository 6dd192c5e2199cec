#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "shell/basegrid/BaseGridView.h"
#include "social/FreeInviteTile.h"
#include "ui/LayoutOwner.h"
#include "ui/TextField.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class Label;
class ServerSession;
class View;
class ViewManager;

// The free-invite page: the player's play ID with the way to change it, the community players to
// invite by a tap, an entry to invite anybody by typing a play ID, and, once the window's free
// invites are used, a countdown to the next window. The window is two user defaults:
// "DailyInviteTime" (its start) and "DailyInviteCount" (the invites in it).
class FreeInviteViewController : public BaseGridView,
                                 public LayoutOwner,
                                 public TextFieldDelegate,
                                 public ActionManagerDelegate {
public:
    static constexpr const char* kLayoutName = "FreeInvitesView";
    static constexpr int kPlayIdInviteActionId = 2991;
    static constexpr double kMovedUpBy = 320;

    // Makes the page and loads its layout and data; none when the layout cannot be loaded.
    static std::shared_ptr<FreeInviteViewController> create(std::weak_ptr<ViewManager> views);
    ~FreeInviteViewController() override;

    void getFreeInviteData();
    void updateDailyFreeInviteTime();
    void updateOrAddFreeInviteView();
    void changePlayID();
    void updatePlayID();
    void sendPlayIDInvite();
    void setViewMovedUp(bool up);

    void textFieldDidBeginEditing(TextField& field) override;
    bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) override;
    void textFieldDidEndEditing(TextField& field) override;
    bool textFieldShouldReturn(TextField& field) override;
    void executionCompletedWithActionId(int actionId, const Value& object) override;

    std::shared_ptr<Label> headerText, addPlayIDText, playerPlayIDText, playerPlayIDTextLarge, comeBackText,
        m_taptoinvite;
    std::shared_ptr<View> view, onlyPlayID, playIDFreeInviteView;
    std::shared_ptr<TextField> playIDInputTextField;
    std::shared_ptr<Button> addPlayIDButton, changePlayIDButton, changePlayIDButtonLarge;

private:
    explicit FreeInviteViewController(std::weak_ptr<ViewManager> views);
    // The game of the view manager the page draws on.
    ServerSession& server() const;

    std::weak_ptr<ViewManager> m_views;
    bool init();
};

} // namespace tessaly

namespace tessaly {

// The free-invite page on its own in the popup layer, opened by the page's class name (the invite
// screens place the page in their strip instead).
class FreeInvitesPanel : public BasePanel {
public:
    static constexpr const char* kClassName = "FreeInviteViewController";

    bool init() override;
    const std::shared_ptr<FreeInviteViewController>& page() const { return m_page; }

private:
    std::shared_ptr<FreeInviteViewController> m_page;
};

} // namespace tessaly
