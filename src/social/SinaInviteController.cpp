/*
 * Drives the microblog page: it loads the layout, passes taps to the shared MicroblogClient and
 * shows the buttons that fit the login state. Login and logout are only started by the button
 * handlers; the client answers through the delegate methods, which show an alert and set the
 * buttons again. An invitation takes another path: invitationData() gathers the texts, link, play
 * ID and picture, and the post preview popup receives them.
 */
#include "social/SinaInviteController.h"
#include "social/InviteRules.h"

#include "foundation/ApplicationHome.h"
#include "foundation/HttpCookieStorage.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "social/InviteSupport.h"
#include "social/SocialPostPreviewPopup.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/View.h"

#include <filesystem>
#include <system_error>

namespace tessaly {

namespace {

#ifdef TESSALY_DEVELOPER_BUILD
// The default for create() when its caller gives no choice of its own.
constexpr bool kSinaPageDeveloperTools = true;
#else
constexpr bool kSinaPageDeveloperTools = false;
#endif

std::string sinaText(int key)
{
    return BasePanel::panelText(key, SinaInviteController::kTexts);
}

} // namespace

SinaInviteController::SinaInviteController(std::weak_ptr<ViewManager> views)
    : m_views(std::move(views))
{
    // Registered in the constructor because init() loads the layout against these names. The
    // fields are empty until then.
    outlet("view", view);
    outlet("sinaLogin", sinaLogin);
    outlet("sinaLogout", sinaLogout);
    outlet("sinaInvite", sinaInvite);
    outlet("update_xml", updateXmlButton);
    outlet("descLabel", descLabel);
    outlet("titleLabel", titleLabel);
    action("sinaLoginPressed:", [this](Control&) { sinaLoginPressed(); });
    action("sinaLogoutPressed:", [this](Control&) { sinaLogoutPressed(); });
    action("sinaInvitePressed:", [this](Control&) { sinaInvitePressed(); });
    action("update_xml:", [this](Control&) { update_xml(); });
}

SinaInviteController::~SinaInviteController() = default;

// An explicit choice overrides the build's default either way: false hides the tools even in a
// developer build.
std::shared_ptr<SinaInviteController> SinaInviteController::create(
    std::weak_ptr<ViewManager> views, std::optional<bool> developerTools)
{
    auto page = std::shared_ptr<SinaInviteController>(new SinaInviteController(std::move(views)));
    // Must be set before init(), which reads it to hide or show the cache button.
    page->m_developerTools = developerTools.value_or(kSinaPageDeveloperTools);
    // init() calls weak_from_this(), which gives a usable pointer only once a shared_ptr owns the
    // page. For that reason it runs here and not in the constructor.
    if (!page->init())
        return nullptr;
    return page;
}

bool SinaInviteController::init()
{
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded || !view) {
        TRACE_LINE(kTraceErr, "the microblog page has no layout: {}", loaded ? "no view" : loaded.error());
        return false;
    }
    ViewManager::setCustomFont(*view);
    // Without the picture the buttons keep the look they have in the layout, and the page still
    // opens.
    if (auto image = Image::namedUncached(kButtonImage)) {
        for (const auto& button : { sinaLogin, sinaLogout, sinaInvite })
            button->setBackgroundImage(image->stretchable(10, 10));
    }
    sinaLogin->setTitle(sinaText(8));
    sinaLogout->setTitle(sinaText(9));
    sinaInvite->setTitle(sinaText(10));
    descLabel->setText(sinaText(11));
    if (titleLabel)
        titleLabel->setText(sinaText(1));
    // Emptying the image cache is a developer's tool; players never see it.
    if (updateXmlButton)
        updateXmlButton->setHidden(!developerToolsShown());
    // Set only after the layout is known to be loaded, since the delegate methods change buttons
    // that come from it.
    MicroblogClient::sharedInstance()->setDelegate(weak_from_this());
    toggleLoginLogoutButtons();
    return true;
}

void SinaInviteController::toggleLoginLogoutButtons()
{
    auto client = MicroblogClient::sharedInstance();
    // An expired authorisation counts as logged out: a client that still reports a login but has
    // expired shows the login button alone.
    const bool loggedOut = !client->isLoggedIn() || client->isAuthorizeExpired();
    sinaLogin->setHidden(!loggedOut);
    sinaLogout->setHidden(loggedOut);
    sinaInvite->setHidden(loggedOut);
}

void SinaInviteController::sinaLoginPressed()
{
    // The login sheet covers the invite tab's container, two levels above the page.
    View* over = view->superview() ? view->superview()->superview() : nullptr;
    // With fewer levels above the page, the sheet falls back to the direct parent, or to the
    // page's own view when it has no parent.
    if (!over)
        over = view->superview() ? view->superview() : view.get();
    MicroblogClient::sharedInstance()->logIn(over->shared_from_this());
}

void SinaInviteController::sinaLogoutPressed()
{
    // The buttons do not change here but in microblogDidLogOut(), once the client reports the
    // logout.
    MicroblogClient::sharedInstance()->logOut();
}

std::string SinaInviteController::invitationText(const std::string& shortLink, const std::string& playId)
{
    // With texts "A" and "B", link "L" and play ID "7" this gives "A L B 7" and the full stop. An
    // empty part keeps its blanks, so without a link there are two between "A" and "B".
    return sinaText(2) + " " + shortLink + " " + sinaText(3) + " " + playId + "\u3002";
}

Value SinaInviteController::invitationData() const
{
    auto rules = inviteRulesOf(server());
    auto user = server().user();
    // Missing rules, a missing player or an unset value each become empty text, so the data can be
    // built before the game is fully loaded.
    const std::string link = rules ? rules->appstoreShortLinkUrl.value_or("") : std::string();
    const std::string playId = user ? user->playID().value_or("") : std::string();
    Value data = Value::dictionary(
        { { "linkTitle", sinaText(1) }, { "linkBody", invitationText(link, playId) }, { "invitePreview", true } });
    // The bundle's picture, read afresh rather than kept in the image cache.
    if (auto picture = Image::namedUncached(kInvitePicture))
        data.set("image", ImageRecord::toValue(picture));
    else
        TRACE_LINE(kTraceErr, "the invitation picture {} is missing", kInvitePicture);
    return data;
}

void SinaInviteController::sinaInvitePressed()
{
    // The page holds the view manager weakly; once that is gone, the tap does nothing.
    if (auto views = m_views.lock())
        views->showPopup(SocialPostPreviewPopup::kClassName, views->popupLayer().get(), invitationData());
}

void SinaInviteController::update_xml()
{
    // Hiding the button is not enough, because this method is public and can be called without it.
    if (!developerToolsShown())
        return;
    const auto folder = ApplicationHome::current()->cachesFolder() / kImageCacheFolder;
    std::error_code ec;
    // The overload with an error code reports trouble through `ec` instead of throwing. A folder
    // that does not exist is no error.
    std::filesystem::remove_all(folder, ec);
    if (ec)
        TRACE_LINE(kTraceErr, "the image cache could not be emptied: {}", ec.message());
}

void SinaInviteController::showAlert(const std::string& message, int tag, bool withDelegate)
{
    // The delegate is passed weakly, so an open alert does not keep the page alive. Without one,
    // an empty weak pointer is passed.
    auto alert = AlertView::create("", message,
        withDelegate ? std::weak_ptr<AlertViewDelegate>(weak_from_this()) : std::weak_ptr<AlertViewDelegate>(),
        sinaText(7));
    alert->setTag(tag);
    alert->show();
    m_lastAlert = alert;
}

void SinaInviteController::microblogDidLogIn(MicroblogClient&)
{
    showAlert(sinaText(4), kLoginAlertTag, true);
    toggleLoginLogoutButtons();
}

void SinaInviteController::microblogDidLogOut(MicroblogClient& client)
{
    // The service's web login lives in its session cookies: they go with the login. Lasting
    // cookies of the service and every other site's stay.
    const std::string domain = client.webDomain();
    auto& jar = HttpCookieStorage::sharedStorage();
    // The domain must match exactly, so a cookie of a subdomain stays. The test for an empty
    // domain keeps cookies without a domain from matching when the client names none.
    for (const HttpCookie& cookie : jar.cookies())
        if (cookie.isSessionOnly() && !domain.empty() && cookie.domain == domain)
            jar.deleteCookie(cookie);
    showAlert(sinaText(5), kLogoutAlertTag, true);
    toggleLoginLogoutButtons();
}

void SinaInviteController::microblogDidFailToLogIn(MicroblogClient&, const std::string& error)
{
    // The technical reason goes to the trace only; the player sees the page's general failure
    // text.
    TRACE_LINE(kTraceErr, "the microblog login failed: {}", error);
    showAlert(sinaText(6), 0, false);
    toggleLoginLogoutButtons();
}

ServerSession& SinaInviteController::server() const
{
    return ViewManager::serverOf(m_views);
}

} // namespace tessaly
