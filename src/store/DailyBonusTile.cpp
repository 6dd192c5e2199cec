/*
 * Runs one day's tile from the press of its button to the shared wall post. A press hides the
 * button, covers the popup layer and sends the collect action with this tile as its delegate. The
 * reply updates the player model, opens a popup and gives the tile its completed look, while a
 * failure restores the button. The popup reports its buttons back to the tile, which posts,
 * previews or leads to a login. The day sent is kept in dailyBonusDayType, because the reply's
 * handling depends on it.
 */
#include "store/DailyBonusTile.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/UserEntity.h"
#include "services/MicroblogClient.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "store/DailyBonusCountAction.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

std::string dailyBonusTileText(int key)
{
    return BasePanel::panelText(key, DailyBonusTile::kPanelName);
}

// A key without a text is shown as the key itself, so a label never ends up blank for want of a
// translation.
std::string dailyBonusUiText(const char* key)
{
    return UITextManager::getUITextByKey(key, DailyBonusTile::kTextClass).value_or(key);
}

template <class T> void showIf(const std::shared_ptr<T>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

} // namespace

// The names bound here are the ones the layout is matched against, so they have to be registered
// before initWithData() loads it.
DailyBonusTile::DailyBonusTile()
{
    outlet("view", view);
    outlet("getBonusButton", getBonusButton);
    outlet("checkIcon", checkIcon);
    outlet("silverIcon", silverIcon);
    outlet("giftIcon", giftIcon);
    outlet("frame2Btn", frame2Btn);
    outlet("dayText", dayText);
    outlet("bonusText", bonusText);
    outlet("bonusTitleText", bonusTitleText);
    action("collectionButtonPress", [this](Control&) { collectionButtonPress(); });
}

DailyBonusTile::~DailyBonusTile()
{
    // The run loop's timer repeats until it is invalidated, so it is stopped here rather than left
    // ticking for a tile that is gone.
    if (m_blinkTimer)
        m_blinkTimer->invalidate();
}

std::shared_ptr<DailyBonusTile> DailyBonusTile::initWithData(const Value&, std::weak_ptr<ViewManager> views)
{
    std::shared_ptr<DailyBonusTile> tile(new DailyBonusTile());
    tile->m_views = std::move(views);
    auto loaded = LayoutLoader::load(kLayoutName, *tile);
    // Two cases end here: the layout did not load, or it loaded without filling the "view" outlet.
    // Everything after this point may rely on the view being set.
    if (!loaded || !tile->view) {
        ConsoleLog::error(loaded ? std::string("the layout DailyBonusTile has no view") : loaded.error());
        return nullptr;
    }
    ViewManager::setCustomFontAndShadow(*tile->view);
    return tile;
}

int DailyBonusTile::day() const
{
    return view ? view->tag() : 0;
}

void DailyBonusTile::collectionButtonPress()
{
    TRACE_SCOPE(kTraceInfo, "day={}", day());
    // Hiding the button keeps a second press from sending the day again while the call is under
    // way; executionFailedWithActionId() brings it back.
    showIf(getBonusButton, false);
    stopButtonAni();
    loadDailyBonus(day());
    playSound(kCollectSound);
}

void DailyBonusTile::loadDailyBonus(int dayCount)
{
    TRACE_SCOPE(kTraceInfo, "day={}", dayCount);
    // Remembered for the reply, which is handled by the day that was asked for.
    dailyBonusDayType = dayCount;
    if (auto views = m_views.lock(); views && views->popupLayer())
        views->addOverlayViewWithRect(
            { { 0, 0 }, views->popupLayer()->frame().size }, *views->popupLayer(), kOverlayTag);
    // Day 0, a tile without a view or tag, is sent as no day at all; day 3 goes out as the text
    // "3". The action holds the tile only weakly, so a pending call does not prolong its life.
    ViewManager::serverOf(m_views).actions()->execute<DailyBonusCountAction>(kActionId, weak_from_this(),
        { .dayCount = dayCount == 0 ? std::nullopt : std::optional(std::to_string(dayCount)) });
}

void DailyBonusTile::playSound(const char* sound) const
{
    auto views = m_views.lock();
    if (views && views->hooks().playSound)
        views->hooks().playSound(sound);
}

void DailyBonusTile::removeOverlay()
{
    auto views = m_views.lock();
    if (const auto& layer = views ? views->popupLayer() : nullptr) {
        if (View* overlay = layer->viewWithTag(kOverlayTag))
            overlay->removeFromSuperview();
    }
}

void DailyBonusTile::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId != kActionId)
        return;
    TRACE_SCOPE(kTraceInfo, "day={}", dailyBonusDayType);
    const Value& data = object["dataVO"];
    auto user = ViewManager::serverOf(m_views).user();
    auto entity = singleRecordOf<UserEntity>(data["user_entity"], "the daily bonus's user_entity");
    if (!entity) {
        TRACE_LINE(kTraceWarn, "the daily bonus reply has no user_entity");
        // An empty entity stands in, so that the tile is still completed and the overlay still
        // removed when the reply lacks one.
        entity = std::make_shared<UserEntity>();
    }
    // A figure the reply leaves out (-1) stays as it is.
    auto applyStreak = [&] {
        if (entity->come_back_count != -1)
            user->setComeBackCount(entity->come_back_count);
        if (entity->daily_bonus_timestamp != -1)
            user->setDailyBonusStamp(entity->daily_bonus_timestamp);
        if (entity->last_login_date != -1)
            user->setLastLoginDate(entity->last_login_date);
    };
    // The fifth day brings a decoration instead of coins: the cash figure is then not applied and
    // the coins popup is not shown, but the streak moves on as on other days.
    const bool decorationDay = dailyBonusDayType == kMysteryDay;
    if (decorationDay)
        applyDecorationDay(data);
    if (user) {
        // The setters are bracketed by beginEdit() and update(), so cash and streak belong to one
        // edit of the player.
        user->beginEdit();
        if (!decorationDay && entity->ingame_cash != -1)
            user->setIngameCash(entity->ingame_cash);
        applyStreak();
        user->update();
    }
    if (!decorationDay)
        showDailyBonusCollectedPopUp();
    // This runs even without a player or a user entity, and the overlay has to go on every path,
    // or the popup layer would stay covered.
    setStatusTOColleted();
    removeOverlay();
}

void DailyBonusTile::applyDecorationDay(const Value& data)
{
    auto placed = singleRecordOf<MuseumDecorationVO>(data["museum_deco"], "the daily bonus's museum_deco");
    auto definition = singleRecordOf<DecorationVO>(data["deco_vo"], "the daily bonus's deco_vo");
    auto game = ViewManager::serverOf(m_views).model<GameModel>();
    auto user = ViewManager::serverOf(m_views).user();
    if (!placed || !definition || !game || !user) {
        // The streak still moves on; without the gift there is nothing to add or announce.
        TRACE_LINE(kTraceWarn, "the mystery gift's reply lacks museum_deco or deco_vo: nothing added");
        return;
    }
    // The definition goes into the game model before the lookup by did below, so that a decoration
    // the game did not know yet can be found for the popup.
    game->setDecorationDictionary({ definition });
    user->addToUserMuseumDecorationList(placed);
    user->moveToInventoryWithMdid(placed->mdid);
    // A failed lookup does not stop the popup; it receives an empty value as its decoration.
    auto known = game->getDecorationWithDid(intValueOf(placed->did));
    if (auto views = m_views.lock())
        views->showPopup(SentToInventory::kClassName, nullptr,
            Value::dictionary({ { "decoration", known ? Value::object("DecorationVO", {}, known) : Value() },
                { "isDailyBonus", true } }));
}

bool DailyBonusTile::executionFailedWithActionId(int actionId, const Value&)
{
    // Other actions' failures are left unclaimed by returning false.
    if (actionId != kActionId)
        return false;
    TRACE_LINE(kTraceWarn, "collecting day {} failed", dailyBonusDayType);
    removeOverlay();
    if (getBonusButton) {
        getBonusButton->setHidden(false);
        getBonusButton->setEnabled(true);
    }
    return true;
}

void DailyBonusTile::setStatusTOColleted()
{
    // The look follows the tile's own day, not the reply: day 5 shows the gift icon and the
    // "mystery_gift" text, other days the silver icon and amountText, which must have been set
    // beforehand.
    const bool mystery = day() == kMysteryDay;
    if (bonusTitleText) {
        bonusTitleText->setText(dailyBonusUiText("completed"));
        bonusTitleText->setHidden(false);
    }
    if (bonusText) {
        bonusText->setText(mystery ? dailyBonusUiText("mystery_gift") : amountText);
        bonusText->setHidden(false);
    }
    showIf(checkIcon, true);
    showIf(silverIcon, !mystery);
    showIf(giftIcon, mystery);
    showIf(getBonusButton, false);
    stopButtonAni();
}

void DailyBonusTile::showDailyBonusCollectedPopUp()
{
    // The message is text 1, the amount and text 2 joined by spaces, so a translation can place
    // words on either side of the amount.
    Value data = Value::dictionary({ { GenericPopUp::kStyleKey, 5 },
        { GenericPopUp::kTitleKey, Value(dailyBonusTileText(3)) },
        { GenericPopUp::kMessageKey, Value(dailyBonusTileText(1) + " " + amountText + " " + dailyBonusTileText(2)) },
        { "LeftButtonText", Value(dailyBonusTileText(4)) }, { "RightButtonText", Value(dailyBonusTileText(5)) },
        { "Delegate", Value("DailyBonusTile") }, { "messageTextAlignment", "1" },
        { "local_image", Value(kCoinsImage) } });
    if (!ProgramSettings::isPadDevice())
        data.set(GenericPopUp::kPopupSizeKey, "small");
    // The popup keeps the tile alive until it closes, by an answer or otherwise.
    if (auto popup = GenericPopUp::open({ data, false }, weak_from_this()))
        popup->keepAlive(shared_from_this());
}

void DailyBonusTile::closeCollectedPopup(GenericPopUp& popup)
{
    // The popup may hold the last reference to this tile, and closing it may drop that. The local
    // pointer keeps the tile alive until this method returns; after that, callers must not touch
    // the members, so any sound or post comes before the close.
    auto keep = shared_from_this();
    popup.close();
}

void DailyBonusTile::onButtonClick(Control*, int buttonId, GenericPopUp& popup)
{
    TRACE_SCOPE(kTraceInfo, "button={}", buttonId);
    switch (buttonId) {
    case kLeftButtonId: closeCollectedPopup(popup); break;
    case kRightButtonId:
        // With the simplified Chinese texts the post goes to the microblog, otherwise to the
        // installed social host. Either way the popup is closed here only once the post has been
        // handed over; when that is not possible the login popup is asked for instead.
        if (ProgramSettings::languageFolder() == GameRulesVO::kChineseSimplifiedFolder) {
            const auto post = getPostInfo();
            if (MicroblogClient::sharedInstance()->postStatus(post.linkBody, post.imageURL))
                closeCollectedPopup(popup);
            else
                loginToFacebook();
        } else {
            auto host = IDailyBonusPostHost::installed();
            if (host && host->isSocialLoggedIn()) {
                sendViralPost(getPostInfo());
                closeCollectedPopup(popup);
            } else {
                loginToFacebook();
            }
        }
        break;
    case kCloseButtonId:
        playSound(sounds::kWindowClosed);
        closeCollectedPopup(popup);
        break;
    // A preview leaves the collected popup open, so the player can still share or dismiss it.
    case kPreviewButtonId:
        if (auto host = IDailyBonusPostHost::installed()) {
            auto game = ViewManager::serverOf(m_views).model<GameModel>();
            const auto& rules = game ? game->gameRules : nullptr;
            host->showPostPreview(getPostInfo(), rules ? rules->linkTitleFacebook.value_or("") : std::string());
        }
        break;
    default: break;
    }
}

IDailyBonusPostHost::Post DailyBonusTile::getPostInfo() const
{
    IDailyBonusPostHost::Post post;
    auto game = ViewManager::serverOf(m_views).model<GameModel>();
    const auto& rules = game ? game->gameRules : nullptr;
    // Without game rules the link fields stay empty instead of failing.
    if (rules) {
        post.linkBody = rules->linkBodyFBDailybonusViral.value_or("");
        post.linkURL = rules->appstoreLinkUrl.value_or("");
        post.linkTitle = rules->linkTitleFacebook.value_or("");
    }
    const std::string picture = rules ? rules->genericFacebookWallpostImageURL.value_or("") : std::string();
    auto host = IDailyBonusPostHost::installed();
    post.imageURL = host ? host->decideWhichUrl(picture) : picture;
    // The microblog call takes only the body and the picture, so the short store link has to
    // travel inside the text.
    if (ProgramSettings::languageFolder() == GameRulesVO::kChineseSimplifiedFolder)
        post.linkBody += " " + (rules ? rules->appstoreShortLinkUrl.value_or("") : std::string());
    return post;
}

void DailyBonusTile::sendViralPost(IDailyBonusPostHost::Post post)
{
    auto host = IDailyBonusPostHost::installed();
    if (!host)
        return;
    std::vector<Value> boards = host->findBoards();
    // The first board found is used; with none, the post keeps its default board and is still
    // sent.
    if (!boards.empty())
        post.board = boards.front();
    TrackerWrapper::sharedInstance().trackGameActionWithContext(
        kAnalyticsContext, names::kViralMessage, true, std::nullopt, true);
    host->postToBoard(post);
}

void DailyBonusTile::loginToFacebook()
{
    if (auto views = m_views.lock())
        views->showSocialPopup(Value::dictionary({ { "index", kInviteTab }, { "closePopup", true } }));
}

void DailyBonusTile::startButtonAni()
{
    // Stopping first leaves one timer at most, however often this is called, and starts from a
    // hidden highlight. The first tick shows it after 0.3 seconds and the next hides it, so a full
    // blink takes 0.6 seconds.
    stopButtonAni();
    std::weak_ptr<DailyBonusTile> weak = weak_from_this();
    m_blinkTimer = RunLoop::main().scheduleTimer(kBlinkInterval, true, [weak](Timer&) {
        if (auto tile = weak.lock())
            tile->changeFrame2Visibility();
    });
}

void DailyBonusTile::stopButtonAni()
{
    if (m_blinkTimer) {
        m_blinkTimer->invalidate();
        // isBlinking() reads this pointer, so it is cleared as well as invalidated.
        m_blinkTimer.reset();
    }
    // The timer may stop while the highlight is visible, so it is hidden explicitly.
    showIf(frame2Btn, false);
}

void DailyBonusTile::changeFrame2Visibility()
{
    if (frame2Btn)
        frame2Btn->setHidden(!frame2Btn->isHidden());
}

} // namespace tessaly
