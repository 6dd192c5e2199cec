/*
 * Shows the congratulation for an upgraded building and lets the player share it. initWithDict
 * takes the building's definition and its placed record from the dictionary and keeps them in two
 * members, from which getPostInfo later builds the post for both sharing and preview. Sharing goes
 * by the host's language folder to the microblog or the social board, and opens the login popup
 * when the player is not logged in there. Without an installed host, sharing just closes the popup
 * and preview does nothing.
 */
#include "garden/hud/LevelUpgradePopup.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/DecorationTitle.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

// Turns the store's placeholder answer into an empty optional, so callers can choose a fallback
// with value_or. Most of them show the bare key.
std::optional<std::string> levelText(const char* key)
{
    auto text = UITextManager::getUITextByKey(key, LevelUpgradePopup::kTextClass);
    // The store answers "<class>.<key>" for a text it lacks.
    if (text && *text == std::string(LevelUpgradePopup::kTextClass) + "." + key)
        return std::nullopt;
    return text;
}

// The search resumes behind the inserted text, so a replacement that itself contains the marker is
// not expanded again and the loop ends. The marker must not be empty, since an empty one would
// match at each position without end.
void replaceEvery(std::string& text, std::string_view marker, const std::string& with)
{
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size()))
        text.replace(at, marker.size(), with);
}

std::shared_ptr<GameRulesVO> levelRules(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game ? game->gameRules : nullptr;
}

} // namespace

LevelUpgradePopup::LevelUpgradePopup()
{
    outlet("m_congratulationsLabel", m_congratulationsLabel);
    outlet("m_upgradeInfoLabel", m_upgradeInfoLabel);
    outlet("m_staticTextLabel", m_staticTextLabel);
    outlet("m_closeButton", m_closeButton);
    outlet("m_tellYourFriendsButton", m_tellYourFriendsButton);
    outlet("m_previewPostButton", m_previewPostButton);
    outlet("m_topCloseButton", m_topCloseButton);
    outlet("m_thumbnailImage", m_thumbnailImage);
    action("tellYourFriendsButtonClicked:", [this](Control&) { tellYourFriendsButtonClicked(); });
    action("previewMessageButtonClicked:", [this](Control&) { previewMessageButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

// Returns false just when the layout cannot be loaded. Missing records are traced and the popup
// still opens, without the building's texts and picture.
bool LevelUpgradePopup::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    ViewManager::setCustomFontAndShadow(*view());
    const Value* definition = data.find("upgradedDecoration");
    const Value* placed = data.find("upgradedMuseumDecoration");
    // Both records are needed, so one alone is ignored and the two members stay unset.
    if (definition && placed) {
        m_decoration = definition->recordAs<DecorationVO>();
        m_museumDecoration = placed->recordAs<MuseumDecorationVO>();
    }
    if (m_decoration && m_museumDecoration) {
        const std::string title = shownTitleOf(*m_decoration);
        const int stage = m_museumDecoration->cur_stage;
        m_congratulationsLabel->setText(levelText("title").value_or("title"));
        std::string message = levelText("message").value_or("message");
        replaceEvery(message, "%Item Name%", title);
        replaceEvery(message, "%Level Name%", fmt::format("{}", stage));
        m_upgradeInfoLabel->setText(message);
        m_staticTextLabel->setText(levelText("statictext").value_or("statictext"));
        m_tellYourFriendsButton->setTitle(levelText("viralbuttonlabel").value_or("viralbuttonlabel"));
        // The definition's is_upgradable value serves as the last stage, with 0 when it is absent.
        const int last = m_decoration->is_upgradable ? intValueOf(Value(*m_decoration->is_upgradable)) : 0;
        const std::string art = m_decoration->image_path.value_or("");
        auto views = viewManager();
        // With a last stage of 3, stage 2 uses kThumbFormat and stage 3 uses kUpgradedThumbFormat.
        // The format is picked at run time, hence fmt::runtime. Without a view manager or its hook
        // no picture is requested.
        if (views && views->hooks().streamToImageView)
            views->hooks().streamToImageView(
                fmt::format(fmt::runtime(stage < last ? kThumbFormat : kUpgradedThumbFormat), art), m_thumbnailImage);
        // Low-resolution phones get the close button in place of the two sharing buttons.
        const bool smallScreen = ProgramSettings::isLowResolutionPhone();
        m_closeButton->setHidden(!smallScreen);
        m_tellYourFriendsButton->setHidden(smallScreen);
        m_previewPostButton->setHidden(smallScreen);
    } else {
        TRACE_LINE(kTraceErr, "the upgrade congratulation without its building");
    }
    // These captions are set outside the branches, so the buttons have them even when the records
    // are missing.
    m_previewPostButton->setTitle(panelText(1, kPanel));
    m_tellYourFriendsButton->setTitle(panelText(2, kPanel));
    m_closeButton->setTitle(panelText(3, kPanel));
    centreViewOnScreen();
    return true;
}

// Builds a post even with parts missing: no building gives an empty title and stage 0, and no game
// rules give empty links.
ILevelUpgradeHost::Post LevelUpgradePopup::getPostInfo() const
{
    ILevelUpgradeHost::Post post;
    // The popup reaches the game's wall posts through the garden session's host forward.
    auto host = ILevelUpgradeHost::installed();
    auto rules = levelRules(server());
    const std::string title = m_decoration ? shownTitleOf(*m_decoration) : std::string();
    const std::string stage = fmt::format("{}", m_museumDecoration ? m_museumDecoration->cur_stage : 0);
    post.linkBody = levelText("previewMessage").value_or("previewMessage");
    replaceEvery(post.linkBody, "%building_name%", title);
    replaceEvery(post.linkBody, "%level%", stage);
    // On this path tellYourFriendsButtonClicked passes on just the body and the picture, so the
    // store link has to be part of the text.
    if (host && host->languageFolder() == GameRulesVO::kChineseSimplifiedFolder)
        post.linkBody += " " + (rules ? rules->appstoreShortLinkUrl.value_or("") : std::string());
    post.linkURL = rules ? rules->appstoreLinkUrl.value_or("") : std::string();
    post.linkTitle = rules ? rules->linkTitleFacebook.value_or("") : std::string();
    std::string picture = kGenericViralPost;
    // A picture address from the texts replaces the generic one, with the stage number filled in.
    if (auto viral = levelText("viralImageURL")) {
        picture = *viral;
        replaceEvery(picture, "%levelNumber%", stage);
    }
    post.imageURL = host ? host->decideWhichUrl(picture) : picture;
    return post;
}

void LevelUpgradePopup::tellYourFriendsButtonClicked()
{
    auto host = ILevelUpgradeHost::installed();
    if (!host) {
        closeButtonClicked();
        return;
    }
    ILevelUpgradeHost::Post post = getPostInfo();
    if (host->languageFolder() == GameRulesVO::kChineseSimplifiedFolder) {
        // When a login is needed, here or below, the method returns without closing this popup or
        // sending the post.
        if (!host->isMicroblogLoggedIn()) {
            loginToFacebook();
            return;
        }
        host->microblogPost(post.linkBody, post.imageURL);
        closeButtonClicked();
        return;
    }
    if (host->isSocialLoggedIn())
        sendViralPost(std::move(post));
    else
        loginToFacebook();
}

// Takes the post by value because it fills in the board. The first board found is used; with none
// the post goes out with its board unchanged. The popup closes either way.
void LevelUpgradePopup::sendViralPost(ILevelUpgradeHost::Post post)
{
    auto host = ILevelUpgradeHost::installed();
    if (host) {
        std::vector<Value> boards = host->findBoards();
        if (!boards.empty())
            post.board = boards.front();
        host->postToBoard(post);
    }
    closeButtonClicked();
}

// Serves both the microblog and the social login, opening the host's social popup at the invite
// tab.
void LevelUpgradePopup::loginToFacebook()
{
    if (auto host = ILevelUpgradeHost::installed())
        host->showSocialPopup(Value::dictionary({ { "index", kInviteTab }, { "closePopup", true } }));
}

void LevelUpgradePopup::previewMessageButtonClicked()
{
    auto host = ILevelUpgradeHost::installed();
    if (!host)
        return;
    auto rules = levelRules(server());
    host->showPostPreview(getPostInfo(), rules ? rules->linkTitleFacebook.value_or("") : std::string());
}

void LevelUpgradePopup::closeButtonClicked()
{
    // Holds a reference until the method returns, because close() may release the last other owner
    // of this popup.
    auto self = shared_from_this();
    close();
}

} // namespace tessaly
