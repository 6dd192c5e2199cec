#pragma once

#include "shell/BasePanel.h"
#include "ui/LayoutOwner.h"
#include "ui/TextField.h"

#include <memory>
#include <vector>

namespace tessaly {

class FacebookInviteController;
class FreeInviteViewController;
class GameCenterInviteController;
class Label;
class NativeContactsInviteController;
class OpenFientInviteController;
class ScrollView;
class SinaInviteController;
class View;
class ViewManager;

// The invite tab: one section per invitation channel the game rules switch on, side by side in a
// horizontally scrolling strip (Facebook, microblog, OpenFeint, Game Center, e-mail to contacts,
// free invites by play ID), over a line of texts on the invitation rewards. The contacts section
// needs address-book data and a device that can send mail.
class InviteViewController : public LayoutOwner, public TextFieldDelegate {
public:
    static constexpr const char* kLayoutName = "InviteView";
    static constexpr const char* kTexts = "InviteView";
    static constexpr double kTop = 90;
    static constexpr double kHeight = 600;
    static constexpr double kSectionStart = 10;
    static constexpr double kSectionStep = 440;
    static constexpr double kSectionWidth = 430;
    static constexpr double kSectionHeight = 420;

    // The sections draw on the view manager of the panel that shows the tab and read its game.
    explicit InviteViewController(std::weak_ptr<ViewManager> views);
    ~InviteViewController() override;
    InviteViewController(const InviteViewController&) = delete;
    InviteViewController& operator=(const InviteViewController&) = delete;

    // The tab's root view; none when the layout could not be loaded.
    std::shared_ptr<View> view() const { return m_view; }
    // The sections' views in the strip, in order.
    const std::vector<std::shared_ptr<View>>& sectionViews() const { return m_sections; }

    std::shared_ptr<ScrollView> inviteScrollView;
    std::shared_ptr<View> bottomTextView, sinaLoginView;
    std::shared_ptr<FacebookInviteController> faceBookInviteController;
    std::shared_ptr<OpenFientInviteController> openFientInviteController;
    std::shared_ptr<GameCenterInviteController> gameCenterInviteController;
    std::shared_ptr<NativeContactsInviteController> nativeContactsInviteController;
    std::shared_ptr<FreeInviteViewController> freeInviteController;
    std::shared_ptr<SinaInviteController> sinaInviteController;
    std::shared_ptr<Label> m_get, m_forjoin, m_unlimit, m_when, m_challenge, m_get2;

private:
    void place(const std::shared_ptr<View>& section);

    std::shared_ptr<View> m_view;
    std::vector<std::shared_ptr<View>> m_sections;
};

// The invite tab on its own in the popup layer, opened by the tab's class name.
class InviteViewPanel : public BasePanel {
public:
    static constexpr const char* kClassName = "InviteViewController";

    bool init() override;
    const std::shared_ptr<InviteViewController>& screen() const { return m_screen; }

private:
    std::shared_ptr<InviteViewController> m_screen;
};

} // namespace tessaly
