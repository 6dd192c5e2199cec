/*
 * Lets a script log in to and out of the microblog, force a refused or expired login, close alerts
 * and read the result back. The client singleton holds the login, the posts and the pending count,
 * and the state reads them from there along with cookies, the invite page, the post preview and
 * visible alerts. Both login steps share one helper that starts the login and pumps until its
 * callback has answered. The refusal is produced by the server, through a fault placed before the
 * login starts.
 */
#include "script/steps/MicroblogSteps.h"

#include "foundation/HttpCookieStorage.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "services/MicroblogClient.h"
#include "shell/ViewManager.h"
#include "social/InviteViewController.h"
#include "social/SinaInviteController.h"
#include "social/SocialPopUp.h"
#include "social/SocialPostPreviewPopup.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <optional>

namespace tessaly {

namespace {

// The page hangs three levels down: popup, invite controller, microblog controller. Null covers a
// gap at any of them.
std::shared_ptr<SinaInviteController> openMicroblogPage()
{
    auto popup = std::dynamic_pointer_cast<SocialPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(SocialPopUp::kClassName));
    if (!popup || !popup->inviteViewController)
        return nullptr;
    return popup->inviteViewController->sinaInviteController;
}

Value microblogState()
{
    auto client = MicroblogClient::sharedInstance();
    Value state = Value::dictionary({ { "loggedIn", client->isLoggedIn() }, { "expired", client->isAuthorizeExpired() },
        { "posts", Value::integer(std::int64_t(client->posts().size())) },
        { "pending", Value::integer(std::int64_t(client->pendingCount())) } });
    // Guards back(), which must not be called on an empty list; "lastPost" is then absent.
    if (!client->posts().empty()) {
        const auto& last = client->posts().back();
        state.set("lastPost",
            Value::dictionary({ { "text", last.text }, { "pictureURL", last.pictureURL },
                { "pictureBytes", Value::integer(std::int64_t(last.pictureBytes)) } }));
    }
    // The service's cookies: names and whether they last beyond the session (never their values).
    Value cookies = Value::array();
    // With an empty domain no cookie is listed, even one whose own domain is empty.
    const std::string domain = client->webDomain();
    for (const HttpCookie& cookie : HttpCookieStorage::sharedStorage().cookies())
        if (!domain.empty() && cookie.domain == domain)
            cookies.append(Value::dictionary({ { "name", cookie.name }, { "session", cookie.isSessionOnly() } }));
    state.set("cookies", cookies);
    // The page's flags appear only while it is open. The cache button may be missing, so it is
    // tested before its hidden flag.
    if (auto page = openMicroblogPage())
        state.set("page",
            Value::dictionary({ { "login", !page->sinaLogin->isHidden() }, { "logout", !page->sinaLogout->isHidden() },
                { "invite", !page->sinaInvite->isHidden() },
                { "clearCache", page->updateXmlButton && !page->updateXmlButton->isHidden() } }));
    auto views = ViewManager::sharedInstance();
    // Tells which parts of the preview are showing, and whether its picture has arrived.
    if (auto preview
        = std::dynamic_pointer_cast<SocialPostPreviewPopup>(views->getPopupIfOpen(SocialPostPreviewPopup::kClassName)))
        state.set("preview",
            Value::dictionary({ { "linkTitle", preview->linkTitle->text() }, { "linkBody", preview->linkBody->text() },
                { "okShown", !preview->okButton->isHidden() }, { "inviteShown", !preview->inviteButton->isHidden() },
                { "linkURLShown", !preview->linkURL->isHidden() },
                { "picture", preview->thumbnailImage->image() != nullptr } }));
    Value alerts = Value::array();
    for (const auto& alert : AlertView::visibleAlerts())
        alerts.append(Value::dictionary({ { "tag", alert->tag() }, { "message", alert->message() } }));
    state.set("alerts", alerts);
    return state;
}

Status checkMicroblogStep(const ScriptCommand& c)
{
    if (c.args.size() == 1
        && (c.args[0] == "login" || c.args[0] == "logout" || c.args[0] == "fail" || c.args[0] == "expire"
            || c.args[0] == "dismiss"))
        return Status();
    return Status::failure("login, logout, fail, expire or dismiss");
}

// Succeeds when the login ends as expected: accepted with expectRefusal false, refused with it
// true. A wait that fails is passed on as it is.
Status logInAndWait(ScriptContext& context, bool expectRefusal)
{
    // Shared with the callback, which may still run after a timed-out wait has returned. The
    // optional keeps "no answer yet" apart from "refused".
    auto outcome = std::make_shared<std::optional<bool>>();
    MicroblogClient::sharedInstance()->login([outcome](bool ok) { *outcome = ok; });
    if (Status waited = context.waitUntil(
            [outcome] { return outcome->has_value(); }, context.defaultWaitSeconds, "the microblog login");
        !waited)
        return waited;
    // For an expected refusal, ok is false and !expectRefusal is false too, so they match and the
    // step passes.
    if (**outcome == !expectRefusal)
        return Status();
    return Status::failure(expectRefusal ? "the microblog login was not refused" : "the microblog login was refused");
}

// Logout and expire return without waiting; the two login words end in logInAndWait.
Status runMicroblogStep(ScriptContext& context, const ScriptCommand& c)
{
    auto client = MicroblogClient::sharedInstance();
    const std::string& what = c.args[0];
    if (what == "logout") {
        client->logOut();
        return Status();
    }
    if (what == "expire") {
        client->expireAuthorization();
        return Status();
    }
    // Closes every visible alert through button index 0, then pumps so that what the closing set
    // off is handled before the next step. With no alerts it still succeeds.
    if (what == "dismiss") {
        for (const auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        context.pump();
        return Status();
    }
    if (what == "fail") {
        auto server = context.server();
        if (!server)
            return Status::failure(server.error());
        // The fault must be in place before the login is sent. It answers one request to the login
        // path with status 401 and is then used up, so a later "login" is not affected by it.
        if (auto added = server->addFault(R"({"kind": "status", "status": 401, "path": "/mb/login", "times": 1})");
            !added)
            return Status::failure(added.error());
        return logInAndWait(context, true);
    }
    // Only "login" is left here, provided checkMicroblogStep has accepted the command.
    return logInAndWait(context, false);
}

} // namespace

void MicroblogSteps::attach(ScriptPlayer& player)
{
    player.registry().add(
        "microblog", { "microblog login|logout|fail|expire|dismiss", checkMicroblogStep, runMicroblogStep });
    player.context().setStateProvider(kStateName, microblogState);
}

} // namespace tessaly
