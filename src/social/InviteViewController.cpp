/*
 * Builds the invite tab from a layout and fills its strip with the sections the game rules allow.
 * The constructor binds the outlets, loads the layout, creates each permitted channel's controller
 * and passes its view to place(), which sets it behind the earlier ones; the strip's width and the
 * texts follow. InviteViewPanel wraps the same screen as a popup and takes a missing view as
 * failure.
 */
#include "social/InviteViewController.h"

#include "foundation/DeviceInfo.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/GameRulesVO.h"
#include "services/AddressBook.h"
#include "shell/ViewManager.h"
#include "social/FacebookInviteController.h"
#include "social/FreeInviteViewController.h"
#include "social/GameCenterInviteController.h"
#include "social/NativeContactsInviteController.h"
#include "social/OpenFientInviteController.h"
#include "social/SinaInviteController.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace tessaly {

namespace {

// Cheap data checks come first; a mail composer is made only to ask whether the device can send
// mail, and is dropped again.
bool contactsCanBeInvited(const GameModel* game)
{
    if (!game || game->contactsUserData.size() == 0)
        return false;
    auto composer = MessageComposer::create();
    return composer && composer->canSendMail();
}

} // namespace

InviteViewController::InviteViewController(std::weak_ptr<ViewManager> views)
{
    outlet("view", m_view);
    outlet("inviteScrollView", inviteScrollView);
    outlet("bottomTextView", bottomTextView);
    outlet("sinaLoginView", sinaLoginView);
    outlet("m_get", m_get);
    outlet("m_forjoin", m_forjoin);
    outlet("m_unlimit", m_unlimit);
    outlet("m_when", m_when);
    outlet("m_challenge", m_challenge);
    outlet("m_get2", m_get2);
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !m_view) {
        TRACE_LINE(kTraceErr, "the invite screen has no layout: {}", loaded ? "no view" : loaded.error());
        // A null view is the failure signal that InviteViewPanel::init tests. Returning here also
        // keeps the code below from using outlets that were not filled.
        m_view = nullptr;
        return;
    }
    ViewManager::setCustomFontAndShadow(*m_view);
    // The layout's width on every device: off the iPad the social popup stands it in its middle.
    m_view->setFrame({ 0, kTop, m_view->frame().size.width, kHeight });

    auto game = ViewManager::serverOf(views).model<GameModel>();
    auto rules = game ? game->gameRules : nullptr;
    if (rules) {
        // The order of these blocks is the order in the strip. The rule is tested before the
        // assignment, so a switched-off channel gets no controller, and one that cannot be created
        // takes no room.
        if (rules->isFacebookEnable && (faceBookInviteController = FacebookInviteController::create(views)))
            place(faceBookInviteController->view);
        if (rules->isSinaEnable && (sinaInviteController = SinaInviteController::create(views)))
            place(sinaInviteController->view);
        if (rules->isOpenFientEnable && (openFientInviteController = OpenFientInviteController::create(views)))
            place(openFientInviteController->view);
        if (rules->isGamecenterEnable && (gameCenterInviteController = GameCenterInviteController::create(views)))
            place(gameCenterInviteController->view);
        if (rules->isContactsEnable && contactsCanBeInvited(game.get())
            && (nativeContactsInviteController = NativeContactsInviteController::create(views)))
            place(nativeContactsInviteController->view);
        if (rules->isFreeInviteEnable && (freeInviteController = FreeInviteViewController::create(views)))
            place(freeInviteController->view);
    }
    const bool pad = DeviceInfo::current()->isPad();
    // Only devices that are not iPads and have a scale below 2 lose the bottom texts.
    if (!pad && DeviceInfo::current()->screenScale() < 2.0)
        bottomTextView->setHidden(true);
    // Comes after all place() calls because it counts the sections: three give 10 + 3 * 440 =
    // 1330. Without rules there are none and the width is 10.
    inviteScrollView->setContentSize({ kSectionStart + kSectionStep * double(m_sections.size()), kSectionHeight });

    m_get->setText(BasePanel::panelText(1, kTexts));
    m_forjoin->setText(BasePanel::panelText(2, kTexts));
    m_unlimit->setText(BasePanel::panelText(3, kTexts));
    m_when->setText(BasePanel::panelText(4, kTexts));
    m_challenge->setText(BasePanel::panelText(5, kTexts));
    m_get2->setText(BasePanel::panelText(1, kTexts));
    ViewManager::setCustomFontAndShadow(*m_view);
}

InviteViewController::~InviteViewController() = default;

void InviteViewController::place(const std::shared_ptr<View>& section)
{
    if (!section)
        return;
    // The position uses the count before this section is added: x is 10, 450, 890 and so on, with
    // a gap of 10 between sections 430 wide. A controller without a view leaves no gap.
    section->setFrame({ kSectionStart + kSectionStep * double(m_sections.size()), 0, kSectionWidth, kSectionHeight });
    inviteScrollView->addSubview(section);
    m_sections.push_back(section);
}

bool InviteViewPanel::init()
{
    BasePanel::init();
    // The screen is built after the base set-up and kept in m_screen, since its controllers must
    // outlive this call along with the view.
    m_screen = std::make_shared<InviteViewController>(viewManager());
    if (!m_screen->view())
        return false;
    setView(m_screen->view());
    return true;
}

} // namespace tessaly
