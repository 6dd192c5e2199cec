/*
 * Shows the tally and rewards of a finished round and offers to post the result to a social wall.
 * initWith fills the labels from the progress record and chooses which buttons appear. The
 * tell-friends button hides the scene, builds the post and sends it by one of two routes,
 * depending on the language folder. A post that goes out closes the panel; otherwise the login
 * popup opens and the panel stays, so the player can try again.
 */
#include "hog/play/FinalScorePanelBlitz.h"

#include "BITracker/TrackerWrapper.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/play/SceneSelectHelpers.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/SceneSession.h"
#include "server/Logger/TraceLog.h"
#include "server/ProgramRegion.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/GameRulesVO.h"
#include "services/MicroblogClient.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

FinalScorePanelBlitz::EventSink& eventSink()
{
    // Created on first use and shared by every panel. While it is empty, posts are reported to the
    // tracker instead.
    static FinalScorePanelBlitz::EventSink sink;
    return sink;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // placeholder cannot loop forever.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::shared_ptr<GameRulesVO> gameRules(ServerSession& server)
{
    // Gives null if the models, the game model or the rules are missing; getPostInfo then uses
    // empty texts.
    auto models = server.models();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    return game ? game->gameRules : nullptr;
}

void setText(const std::shared_ptr<Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

bool chinese()
{
    return ProgramRegion::languageFolder() == GameRulesVO::kChineseSimplifiedFolder;
}

} // namespace

std::shared_ptr<ISocialWallPost> ISocialWallPost::installed()
{
    return SceneSession::wallPost();
}

void ISocialWallPost::postToFirstBoard(WallPostInfo post)
{
    // With no board found, the post goes out with whatever board the caller had set.
    const auto boards = findBoardsFromProviders(kFirstProvider, 1);
    if (!boards.empty())
        post.board = boards.front();
    postToBoardWithPostInfo(post);
}

void FinalScorePanelBlitz::setEventSink(EventSink sink)
{
    eventSink() = std::move(sink);
}

FinalScorePanelBlitz::FinalScorePanelBlitz()
{
    outlet("titleText", titleText);
    outlet("coinText", coinText);
    outlet("repText", repText);
    outlet("goldText", goldText);
    outlet("imgViewCoin", imgViewCoin);
    outlet("imgViewXP", imgViewXP);
    outlet("imgViewGold", imgViewGold);
    outlet("m_reward", m_reward);
    outlet("m_tk", m_tk);
    outlet("viralTellFriendsButton", viralTellFriendsButton);
    outlet("viralPreviewButton", viralPreviewButton);
    outlet("closeButton", closeButton);
    action("buttonClicked:", [this](Control&) { buttonClicked(); });
    action("viralTellFriendsButtonPressed:", [this](Control&) { viralTellFriendsButtonPressed(); });
    action("viralPreviewButtonPressed:", [this](Control&) { viralPreviewButtonPressed(); });
}

bool FinalScorePanelBlitz::initWith(const Args& args)
{
    BasePanel::init();
    if (!loadLayout(kLayoutName))
        return false;
    auto panel = view();
    panel->setFrame({ { 0, 0 }, { ViewManager::screenWidthPoints(), 768 } });
    ViewManager::setCustomFont(*panel);
    // Hidden by default; only the low-resolution phone branch below shows it again, in place of
    // the two wall post buttons.
    if (closeButton)
        closeButton->setHidden(true);
    objFound = args.found;
    totalObjs = args.total;
    const auto& status = args.progress;
    // Without a progress record each reward reads "+0", and the gold line is hidden by the check
    // further down.
    setText(coinText, "+" + std::to_string(status ? status->cash_reward : 0));
    setText(repText, "+" + std::to_string(status ? status->xp_earned : 0));
    // The gold the server paid for the play, listed only when there is some.
    const std::int32_t gold = status ? status->goldEarned() : 0;
    setText(goldText, "+" + std::to_string(gold));
    for (const std::shared_ptr<View>& shown : { std::shared_ptr<View>(goldText), std::shared_ptr<View>(imgViewGold) })
        if (shown)
            shown->setHidden(gold <= 0);
    setText(titleText, std::to_string(objFound) + " / " + std::to_string(totalObjs));
    if (ProgramSettings::isLowResolutionPhone()) {
        if (closeButton)
            closeButton->setHidden(false);
        if (viralTellFriendsButton)
            viralTellFriendsButton->setHidden(true);
        if (viralPreviewButton)
            viralPreviewButton->setHidden(true);
    }
    setText(m_reward, panelText(2, kLayoutName));
    // The table points at the members rather than copying them, and a button missing from the
    // layout is skipped in the loop. The numbers are the keys of the panel's texts.
    const std::pair<std::shared_ptr<Button>*, int> titles[]
        = { { &viralTellFriendsButton, 4 }, { &viralPreviewButton, 5 }, { &closeButton, 6 } };
    for (const auto& [button, key] : titles)
        if (*button)
            (*button)->setTitle(panelText(key, kLayoutName));
    // In Chinese the picture from the layout stays; every other language gets this one.
    if (!chinese() && m_tk)
        m_tk->setImage(Image::named(kThankYouPicture));
    // The box is looked up by its identifier, and a layout without it simply keeps its size.
    if (View* box = panel->viewWithAccessibilityIdentifier(kBoxId))
        SceneSelectHelpers::enlargeResultBoxOnPhone(*box, *panel, kPhoneBoxScale);
    return true;
}

WallPostInfo FinalScorePanelBlitz::getPostInfo() const
{
    WallPostInfo post;
    auto rules = gameRules(server());
    post.linkBody = rules ? rules->linkBodyFBFinalScoreBlitzViral.value_or("") : std::string();
    // With 12 found of 15, a body such as "%numfound% of %numobjs%" becomes "12 of 15".
    replaceAll(post.linkBody, "%numfound%", std::to_string(objFound));
    replaceAll(post.linkBody, "%numobjs%", std::to_string(totalObjs));
    post.linkURL = rules ? rules->appstoreLinkUrl.value_or("") : std::string();
    post.linkTitle = rules ? rules->linkTitleFacebook.value_or("") : std::string();
    auto coordinator = HOGManager::of(viewManager());
    // A scene named "garden" gives "Scenes/thumbnails/garden.jpg"; without a coordinator the name
    // part is empty.
    post.imageURL = kThumbnailKey + (coordinator ? coordinator->currentSceneName : std::string()) + ".jpg";
    // The microblog call takes only the body and the image, so the short link has to travel inside
    // the body.
    if (chinese())
        post.linkBody += " " + (rules ? rules->appstoreShortLinkUrl.value_or("") : std::string());
    return post;
}

void FinalScorePanelBlitz::viralTellFriendsButtonPressed()
{
    // The scene is hidden on every path, also when the post cannot go out and the login opens.
    if (auto coordinator = HOGManager::of(viewManager()))
        coordinator->hideHOGScene();
    const WallPostInfo post = getPostInfo();
    if (chinese()) {
        // A refused post is treated as a missing login: the popup opens and this panel stays for
        // another attempt.
        if (MicroblogClient::sharedInstance()->postStatus(post.linkBody, post.imageURL)) {
            close();
            return;
        }
        loginToFacebook();
        return;
    }
    auto facade = ISocialWallPost::installed();
    if (facade && facade->isLoggedInToFirstProvider()) {
        sendViralPost(post);
        close();
        return;
    }
    // Not logged in: the login tab opens and this panel stays over the garden.
    loginToFacebook();
}

void FinalScorePanelBlitz::sendViralPost(WallPostInfo post)
{
    // The facade is checked before the event is reported, so no event is counted for a post that
    // cannot be made. The event goes either to the sink or to the tracker, never to both.
    auto facade = ISocialWallPost::installed();
    if (!facade)
        return;
    if (eventSink())
        eventSink()(kEventContext, names::kViralMessage);
    else
        TrackerWrapper::sharedInstance().trackGameActionWithContext(
            kEventContext, names::kViralMessage, true, std::nullopt, true);
    facade->postToFirstBoard(std::move(post));
}

void FinalScorePanelBlitz::loginToFacebook()
{
    // Without a view manager no login can open, and the panel simply stays as it is.
    if (auto views = viewManager())
        views->showSocialPopup(Value::dictionary({ { "index", kSocialLoginTab }, { "closePopup", true } }));
}

void FinalScorePanelBlitz::viralPreviewButtonPressed()
{
    // The social layer's preview dialog is not built yet: the post is traced.
    TRACE_LINE(kTraceInfo, "wall post preview: {}", getPostInfo().linkBody);
}

void FinalScorePanelBlitz::buttonClicked()
{
    // Leaves without posting, by the same two steps that surround a successful post: hide the
    // scene, then close the panel.
    if (auto coordinator = HOGManager::of(viewManager()))
        coordinator->hideHOGScene();
    close();
}

} // namespace tessaly
