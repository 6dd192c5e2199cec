/*
 * Fills the level-up popup from the "levelDef" row, shows what the shop opens at this level and
 * the next, and offers to tell friends. initWithDict() loads the layout, runs viewDidLoad() and
 * stores the reached level, which the item rows and the post text read later. Sharing goes either
 * to the microblog client, when the language folder is simplified Chinese, or to the level-up
 * host's social network; a player who cannot post is sent to the social popup instead. The share
 * and close buttons both report the tutorial step before closing.
 */
#include "store/LevelUpPopup.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/SentenceStop.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "services/MicroblogClient.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

bool levelUpTutorialMode(ServerSession& server)
{
    // With no game screens installed this reads as no tutorial.
    const auto& screens = server.game().screens;
    return screens && screens->isTutorialMode();
}

std::shared_ptr<GameModel> levelUpGameModel(ServerSession& server)
{
    return server.model<GameModel>();
}

void levelUpReplaceEvery(std::string& text, std::string_view marker, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains the marker is
    // not expanded again. The marker must not be empty, as an empty one matches at every position.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size()))
        text.replace(at, marker.size(), with);
}

void levelUpSetShown(const std::shared_ptr<View>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

// A number field of a definition; a missing or unreadable one reads 0.
int levelUpNumber(const std::optional<std::string>& field)
{
    return field ? intValue(*field) : 0;
}

} // namespace

LevelUpPopup::LevelUpPopup()
{
    setPanelName(kPanel);
    outlet("title", title);
    outlet("silver", silver);
    outlet("gold", gold);
    outlet("labelTellFriends", labelTellFriends);
    outlet("m_reward", m_reward);
    outlet("m_purchase", m_purchase);
    outlet("m_next", m_next);
    outlet("shareButton", shareButton);
    outlet("viralTellFriendsButton", viralTellFriendsButton);
    outlet("viralPreviewButton", viralPreviewButton);
    outlet("closeButton", closeButton);
    outlet("unlockedItemFirst", unlockedItemFirst);
    outlet("unlockedItemSecond", unlockedItemSecond);
    outlet("unlockedItemThird", unlockedItemThird);
    outlet("unlockedItemFourth", unlockedItemFourth);
    outlet("unlockedItemFirstTile", unlockedItemFirstTile);
    outlet("unlockedItemSecondTile", unlockedItemSecondTile);
    outlet("unlockedItemThirdTile", unlockedItemThirdTile);
    outlet("unlockedItemFourthTile", unlockedItemFourthTile);
    outlet("nextLevelItemOne", nextLevelItemOne);
    outlet("nextLevelItemTwo", nextLevelItemTwo);
    outlet("nextLevelItemThree", nextLevelItemThree);
    outlet("nextLevelItemOneTile", nextLevelItemOneTile);
    outlet("nextLevelItemTwoTile", nextLevelItemTwoTile);
    outlet("nextLevelItemThreeTile", nextLevelItemThreeTile);
    action("shareButtonClicked:", [this](Control&) { shareButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
    action("viralTellFriendsButtonPressed:", [this](Control&) { viralTellFriendsButtonPressed(); });
    action("viralPreviewButtonPressed:", [this](Control&) { viralPreviewButtonPressed(); });
}

void LevelUpPopup::viewDidLoad()
{
    TRACE_SCOPE(kTraceInfo, "");
    playSound(kOpenSound);
    ViewManager::setCustomFontAndShadow(*view());
    // The close button starts hidden and comes back only in the cases below, which take the
    // posting buttons away.
    levelUpSetShown(closeButton, false);
    if (levelUpTutorialMode(server())) {
        levelUpSetShown(labelTellFriends, false);
        levelUpSetShown(viralPreviewButton, false);
        levelUpSetShown(viralTellFriendsButton, false);
        levelUpSetShown(closeButton, true);
    }
    // A phone without a Retina screen offers no posts.
    if (ProgramSettings::isLowResolutionPhone()) {
        levelUpSetShown(closeButton, true);
        levelUpSetShown(viralTellFriendsButton, false);
        levelUpSetShown(viralPreviewButton, false);
    }
}

// Returns false only when the layout does not load. Without a level row the popup still opens with
// its fixed texts, but the item rows are not filled and the host is not told of a level.
bool LevelUpPopup::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    // Runs after the layout is loaded, because it works on the view and its outlets, and before
    // the texts are set.
    viewDidLoad();
    centreViewOnScreen();
    const Value* row = data.isKeyed() ? data.find("levelDef") : nullptr;
    auto definition = row ? row->recordAs<LevelDefinitionVO>() : nullptr;
    if (definition) {
        dataDict = data;
        const int newLevel = intValueOf(definition->level);
        // Must be set before loadLevelUpPopupImages() below, which chooses the items by it.
        m_reachedLevel = newLevel;
        // Kept as text because the title and, later, the post's level marker both use it.
        level = fmt::format("{}", newLevel);
        silver->setText(definition->reward_ingame_cash.value_or(""));
        gold->setText(fmt::format("{}", intValueOf(definition->reward_real_cash)));
        title->setText(withSentenceStop(fmt::format("{} {}", panelText(1, kPanel), level), SentenceStop::Exclamation));
        loadLevelUpPopupImages();
        playSound(sounds::kLevelUp);
        if (auto host = ILevelUpHost::installed())
            host->updateUserLevel(newLevel);
    } else {
        TRACE(kTraceWarn, "the level-up popup without its level row");
    }
    m_reward->setText(panelText(2, kPanel));
    m_purchase->setText(panelText(3, kPanel));
    m_next->setText(panelText(4, kPanel));
    closeButton->setTitle(panelText(6, kPanel));
    viralTellFriendsButton->setTitle(panelText(5, kPanel));
    viralPreviewButton->setTitle(panelText(7, kPanel));
    return true;
}

// Sorts the shop's decorations into two rows by unlock level. With level 7 reached, a piece
// unlocking at 7 goes to the first row, one at 8 to the second, and one at 6 or 9 to neither.
void LevelUpPopup::loadLevelUpPopupImages()
{
    TRACE_SCOPE(kTraceInfo, "");
    // The items of the level reached are those the shop opens at it (the building drawer locks a
    // piece below its unlock level), the next level's those it opens one level on.
    auto user = server().user();
    // The level from the popup's row comes first; the user's own level stands in only while none
    // has been stored, and 0 without a user.
    const int reached = m_reachedLevel > 0 ? m_reachedLevel : (user ? user->level() : 0);
    const std::array<std::pair<std::shared_ptr<View>, std::shared_ptr<ImageView>>, kThisLevelSlots> thisLevel { {
        { unlockedItemFirstTile, unlockedItemFirst },
        { unlockedItemSecondTile, unlockedItemSecond },
        { unlockedItemThirdTile, unlockedItemThird },
        { unlockedItemFourthTile, unlockedItemFourth },
    } };
    const std::array<std::pair<std::shared_ptr<View>, std::shared_ptr<ImageView>>, kNextLevelSlots> nextLevel { {
        { nextLevelItemOneTile, nextLevelItemOne },
        { nextLevelItemTwoTile, nextLevelItemTwo },
        { nextLevelItemThreeTile, nextLevelItemThree },
    } };
    // All tiles are hidden first, so a slot that gets no item stays out of sight.
    for (const auto& [tile, picture] : thisLevel)
        levelUpSetShown(tile, false);
    for (const auto& [tile, picture] : nextLevel)
        levelUpSetShown(tile, false);
    // Both counts restart here, so a repeated call does not add to the earlier result.
    m_unlockedCount = 0;
    m_nextLevelCount = 0;
    auto game = levelUpGameModel(server());
    // Without definitions both counts stay 0, which hides both headings below.
    if (game && game->decorationDefinitionDictionary()) {
        for (const auto& [kind, definitions] : *game->decorationDefinitionDictionary()) {
            for (const auto& definition : definitions) {
                // Garden expansions are no shop items.
                if (!definition || levelUpNumber(definition->kind) == wireNumber(DecorationKind::Expansion))
                    continue;
                // Only what the shop offers counts, as in the building drawer.
                if (levelUpNumber(definition->available_in_shop) == 0)
                    continue;
                const int unlockLevel = levelUpNumber(definition->unlock_level);
                // A missing or unreadable unlock level reads 0 and is skipped here; otherwise,
                // with 0 as the reached level, such pieces would count as newly unlocked.
                if (unlockLevel <= 0)
                    continue;
                if (unlockLevel == reached) {
                    // The count doubles as the index of the next free slot, so it is checked
                    // before the array is read. Pieces beyond the last slot are still counted but
                    // not shown; which ones get a slot follows the dictionary's order.
                    if (m_unlockedCount < kThisLevelSlots) {
                        const auto& [tile, picture] = thisLevel[static_cast<std::size_t>(m_unlockedCount)];
                        levelUpSetShown(tile, true);
                        game->loadImageInImageView(picture, *definition);
                    }
                    ++m_unlockedCount;
                } else if (unlockLevel == reached + 1) {
                    if (m_nextLevelCount < kNextLevelSlots) {
                        const auto& [tile, picture] = nextLevel[static_cast<std::size_t>(m_nextLevelCount)];
                        levelUpSetShown(tile, true);
                        game->loadImageInImageView(picture, *definition);
                    }
                    ++m_nextLevelCount;
                }
            }
        }
    }
    // A heading stands over its row only while the row shows something.
    levelUpSetShown(m_purchase, m_unlockedCount > 0);
    levelUpSetShown(m_next, m_nextLevelCount > 0);
    ConsoleLog::debug(fmt::format("Number unlocked present: {}  future: {}", m_unlockedCount, m_nextLevelCount));
}

void LevelUpPopup::sendTutorialStepNotification()
{
    // Outside the tutorial nothing is posted, so the button handlers can call this
    // unconditionally.
    if (!levelUpTutorialMode(server()))
        return;
    NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
        Value::dictionary({ { names::kTutorialStepKey, kTutorialStep }, { names::kStepModeKey, kStepMode } }));
}

void LevelUpPopup::shareButtonClicked()
{
    // Keeps the popup alive until the handler returns, in case close() lets go of the last other
    // reference.
    auto keep = shared_from_this();
    sendTutorialStepNotification();
    close();
}

void LevelUpPopup::closeButtonClicked()
{
    auto keep = shared_from_this();
    sendTutorialStepNotification();
    close();
}

// Builds the post from the game rules. Without rules the texts and the link stay empty, and the
// host still gets to decide on an empty picture address.
ILevelUpHost::Post LevelUpPopup::getPostInfo() const
{
    TRACE_SCOPE(kTraceInfo, "");
    ILevelUpHost::Post post;
    auto game = levelUpGameModel(server());
    const auto& rules = game ? game->gameRules : nullptr;
    if (rules) {
        post.linkBody = rules->linkBodyFBLevelUpViral.value_or("");
        // Puts the reached level's text in place of each marker, so initWithDict() must have
        // stored the level before.
        levelUpReplaceEvery(post.linkBody, kLevelMark, level);
        post.linkURL = rules->appstoreLinkUrl.value_or("");
        post.linkTitle = rules->linkTitleFacebook.value_or("");
    }
    const std::string picture = rules ? rules->genericFacebookWallpostImageURL.value_or("") : std::string();
    auto host = ILevelUpHost::installed();
    // Without a host the picture address from the rules is used as it stands.
    post.imageURL = host ? host->decideWhichUrl(picture) : picture;
    // The microblog post takes only a text and a picture, so the link has to travel inside the
    // text. It is appended after the marker replacement and is therefore not searched for markers.
    if (ProgramSettings::languageFolder() == GameRulesVO::kChineseSimplifiedFolder)
        post.linkBody = fmt::format("{} {}", post.linkBody, rules ? rules->appstoreShortLinkUrl.value_or("") : "");
    return post;
}

void LevelUpPopup::viralTellFriendsButtonPressed()
{
    TRACE_SCOPE(kTraceInfo, "");
    auto keep = shared_from_this();
    if (ProgramSettings::languageFolder() == GameRulesVO::kChineseSimplifiedFolder) {
        const ILevelUpHost::Post post = getPostInfo();
        // A post that is not accepted leaves this popup open and brings up the social popup.
        if (MicroblogClient::sharedInstance()->postStatus(post.linkBody, post.imageURL))
            close();
        else
            loginToFacebook();
        return;
    }
    auto host = ILevelUpHost::installed();
    // Without a host there is no login to ask about, so this too ends in the social popup.
    if (host && host->isSocialLoggedIn())
        sendViralPost(getPostInfo());
    else
        loginToFacebook();
}

// Needs a host but no login, and leaves the popup open, so the player can still post or close
// afterwards.
void LevelUpPopup::viralPreviewButtonPressed()
{
    auto host = ILevelUpHost::installed();
    if (!host)
        return;
    auto game = levelUpGameModel(server());
    const auto& rules = game ? game->gameRules : nullptr;
    host->showPostPreview(getPostInfo(), rules ? rules->linkTitleFacebook.value_or("") : std::string());
}

// Takes the post by value because the board is filled in here. The popup closes at the end even
// when no host was there to post.
void LevelUpPopup::sendViralPost(ILevelUpHost::Post post)
{
    TRACE_SCOPE(kTraceInfo, "");
    auto keep = shared_from_this();
    if (auto host = ILevelUpHost::installed()) {
        std::vector<Value> boards = host->findBoards();
        // The first board found receives the post; with none found the field keeps its default.
        if (!boards.empty())
            post.board = boards.front();
        TrackerWrapper::sharedInstance().trackGameActionWithContext(
            kAnalyticsContext, names::kViralMessage, true, std::nullopt, true);
        host->postToBoard(post);
        auto game = levelUpGameModel(server());
        // The garden picture goes up only if the rules allow it, and only after the post has been
        // handed over.
        if (game && game->gameRules && game->gameRules->isFBLevelPhotoUploadAllowed)
            host->uploadGardenImage();
    }
    close();
}

void LevelUpPopup::loginToFacebook()
{
    // Opens the social popup on its invite tab; without a view manager nothing happens. This popup
    // is not closed here.
    if (auto views = viewManager())
        views->showSocialPopup(Value::dictionary({ { "index", kInviteTab }, { "closePopup", true } }));
}

} // namespace tessaly
