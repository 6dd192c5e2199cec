/*
 * Shows what a finished quest paid and also applies part of it: building rewards go to the
 * player's inventory and scene rewards are unlocked while the popup is being set up. A first look
 * at the rewards picks the layout, then applyRewards handles each one and gathers the plain
 * amounts into a single line. A building is drawn as a store card in a one-row table, whose row
 * object reads featureTile from the popup. The buttons post the news, preview it, or close, and
 * posting falls back to the social popup when the player is not logged in.
 */
#include "quests/QuestRewardPopUp.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "quests/QuestObject.h"
#include "quests/QuestPopupData.h"
#include "quests/QuestRewardVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"
#include "services/MicroblogClient.h"
#include "shell/IMainViewController.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "store/FeatureTile.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <algorithm>

namespace tessaly {

namespace {

constexpr const char* kRewardAnalyticsContext = "QuestReward";
constexpr const char* kRewardQuestTitleMark = "%quest%";
constexpr int kRewardInviteTab = 4;
constexpr int kRewardTutorialStepMode = 1;
constexpr double kRewardPadRowHeight = 160;
constexpr double kRewardPhoneRowHeight = 300;
constexpr double kRewardTileScale = 0.75;
// A phone shows the popup at 0.42 of a point per pixel: its card is enlarged to the row's height
// instead, so that its title and caption, at the sizes below, read at least 9 pixels high.
constexpr double kRewardPhoneTileScale = 1.3;
constexpr double kRewardPhoneTitleSize = 22;
// At the full enlargement this is drawn at 17 * 1.3 * 0.42, about 9.3 pixels.
constexpr double kRewardPhoneCaptionSize = 17;
// The caption takes the card's whole right column, whose experience, clock and price are hidden.
const Rect kRewardPhoneCaptionFrame { { 74, 22 }, { 74, 58 } };

QuestRewardPopUp::EventSink& rewardEventSink()
{
    // One sink serves all reward popups. As a local static it is made at first use, so it does not
    // depend on the order in which globals are set up.
    static QuestRewardPopUp::EventSink sink;
    return sink;
}

std::string rewardText(int key)
{
    return BasePanel::panelText(key, QuestRewardPopUp::kPanelName);
}

// Accepts the three forms a nested record may come in: null gives none, a value already holding an
// R gives that same shared object, and an untyped or keyed value is decoded into a new R. Anything
// else gives none.
template <class R> std::shared_ptr<R> rewardRecordOf(const Value& value)
{
    if (value.isNullish())
        return nullptr;
    if (auto typed = value.recordAs<R>())
        return typed;
    return isUntypedRecord(value) || value.isKeyed() ? std::make_shared<R>(KeyedDecoder(value)) : nullptr;
}

// Whether the player's inventory already holds the piece (a user record brought it first).
bool rewardPieceHeld(const UserModel& user, std::int32_t mdid)
{
    // An inventory that is not there counts as not holding the piece.
    const auto all = user.getAllInventoryData();
    return all
        && std::any_of(all->begin(), all->end(), [mdid](const auto& piece) { return piece && piece->mdid == mdid; });
}

// Takes a null view, as do the two setters below, so the same code can run on either layout
// whichever outlets it fills.
void rewardSetShown(const std::shared_ptr<View>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

void rewardSetLabel(const std::shared_ptr<Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

void rewardSetTitle(const std::shared_ptr<Button>& button, const std::string& text)
{
    if (button)
        button->setTitle(text);
}

void rewardReplaceEvery(std::string& text, const std::string& mark, const std::string& with)
{
    // The search resumes after the inserted text, so a title that itself contains the mark is not
    // expanded again and the loop ends.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
        text.replace(at, mark.size(), with);
}

} // namespace

// The one row of the reward's building: the newspaper's card, shrunk and stripped of its prices.
class QuestRewardTileRow : public TableViewDataSource, public TableViewDelegate {
public:
    explicit QuestRewardTileRow(QuestRewardPopUp& popup)
        : m_popup(popup)
    {
    }

    int numberOfRowsInSection(TableView&, int) override { return 1; }
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override
    {
        return ProgramSettings::isPadDevice() ? kRewardPadRowHeight : kRewardPhoneRowHeight;
    }
    double heightForHeaderInSection(TableView&, int) override { return 0; }

    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath&) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier(FeatureTile::kCellIdentifier);
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, FeatureTile::kCellIdentifier);
        cell->setBackgroundColor(Color::clear());
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        // A reused cell still carries the container from its last use; without this the cards
        // would pile up in it.
        if (auto old = cell->contentView().viewWithTag(QuestRewardPopUp::kTileContainerTag))
            old->removeFromSuperview();
        const auto& tile = m_popup.featureTile;
        auto tileView = tile ? tile->view() : nullptr;
        const Size size = tileView ? tileView->frame().size : Size { 0, 0 };
        // The card stands in the middle of the table's visible part, shrunk when the device's tile
        // is taller than that part, so no piece of it is cut off or hidden under the amounts.
        const double height = std::min(heightForRowAtIndexPath(table, {}), table.frame().size.height);
        const double largest = ProgramSettings::isPadDevice() ? kRewardTileScale : kRewardPhoneTileScale;
        // Take a phone tile 200 high in a table 240 high: the row's 300 is cut to 240, and 240 /
        // 200 = 1.2 is under the 1.3 limit, so 1.2 is used. A missing tile has height 0 and takes
        // the limit, which avoids a division by zero.
        const double scale = size.height > 0 ? std::min(largest, height / size.height) : largest;
        auto container = std::make_shared<View>(Rect { 0, 0, size.width, size.height });
        container->setTag(QuestRewardPopUp::kTileContainerTag);
        container->setBackgroundColor(Color::clear());
        container->setClipsToBounds(true);
        // The transform scales about the centre, so the container is placed by its centre and
        // keeps its unscaled bounds; the tile inside is laid out at its own size.
        container->setCenter({ table.frame().size.width / 2, height / 2 });
        container->setTransform(AffineTransform::scale(scale, scale));
        if (tileView) {
            tileView->setFrame({ 0, 0, size.width, size.height });
            container->addSubview(tileView);
        }
        cell->contentView().addSubview(container);
        return cell;
    }

    void willDisplayCell(TableView& table, TableViewCell&, const IndexPath&) override
    {
        const auto& tile = m_popup.featureTile;
        if (!tile)
            return;
        // The tile is filled before the parts below are hidden, so the hiding has the last word on
        // what the card shows.
        if (!table.isHidden())
            tile->loadTileData();
        for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>> { tile->bTileBuyButton,
                 tile->fTileBuyButton, tile->fTileInfoButton, tile->fTileClockText, tile->fTileClockIcon,
                 tile->fTileXpIcon, tile->fTileXpText, tile->fTileGoldIcon, tile->bTileBuyButtonLabel,
                 tile->bTileRepIcon, tile->bTileRepText, tile->fTileCoinIcon, tile->fTileBuyButtonLabel })
            rewardSetShown(part, false);
        // The price label is put to another use here and carries the caption, panel text 18, in
        // place of a cost.
        rewardSetShown(tile->fTileCostText, true);
        rewardSetLabel(tile->fTileCostText, rewardText(18));
        if (!ProgramSettings::isPadDevice()) {
            if (tile->fTileTitle) {
                tile->fTileTitle->setFont(Font { ViewManager::kGameFont, kRewardPhoneTitleSize });
                tile->fTileTitle->setMinimumFontSize(kRewardPhoneCaptionSize);
            }
            if (tile->fTileCostText) {
                tile->fTileCostText->setFrame(kRewardPhoneCaptionFrame);
                tile->fTileCostText->setTextAlignment(TextAlignment::Center);
                tile->fTileCostText->setFont(Font { ViewManager::kGameFont, kRewardPhoneCaptionSize });
                tile->fTileCostText->setMinimumFontSize(kRewardPhoneCaptionSize);
            }
        }
    }

private:
    // A plain reference, so the row must not be used after its popup. The popup holds the row in
    // m_tileRow.
    QuestRewardPopUp& m_popup;
};

// Replaces the sink for every reward popup, open ones included; an empty function turns the
// reports off.
void QuestRewardPopUp::setEventSink(EventSink sink)
{
    rewardEventSink() = std::move(sink);
}

Value QuestRewardPopUp::dataForQuest(std::shared_ptr<QuestObject> quest)
{
    return QuestPopupData::forQuest(std::move(quest));
}

// An unknown code gives an empty name, so its amount is shown as the bare number.
std::string QuestRewardPopUp::getRewardNameByID(const std::string& rewardType)
{
    for (const auto& entry : kQuestRewardCodes)
        if (rewardType == entry.code)
            return rewardText(entry.nameKey);
    return {};
}

QuestRewardPopUp::QuestRewardPopUp(QuestPopupLinks links)
    : m_links(std::move(links))
{
    outlet("headerText", headerText);
    outlet("questNameText", questNameText);
    outlet("m_reward", m_reward);
    outlet("m_you", m_you);
    outlet("questRewardText", questRewardText);
    outlet("shareTextLabel", shareTextLabel);
    outlet("wonderSymbols", wonderSymbols);
    outlet("m_inventoryImageView", m_inventoryImageView);
    outlet("tableView", tableView);
    outlet("viralTellFriendsButton", viralTellFriendsButton);
    outlet("viralPreviewButton", viralPreviewButton);
    outlet("closeButton", closeButton);
    outlet("crossButton", crossButton);
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
    action("crossButtonClicked:", [this](Control&) { crossButtonClicked(); });
    action("viralTellFriendsButtonPressed:", [this](Control&) { viralTellFriendsButtonPressed(); });
    action("viralPreviewButtonPressed:", [this](Control&) { viralPreviewButtonPressed(); });
}

QuestRewardPopUp::~QuestRewardPopUp() = default;

bool QuestRewardPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    setPanelName(kPanelName);
    qObj = QuestPopupData::questFrom(data);
    // Looks through the rewards before anything is loaded, because a building needs the other
    // layout. The test is the same as in applyRewards, a building type with a definition, and the
    // two must stay in step or a building could be granted into the plain layout.
    bool building = false;
    if (qObj)
        for (const auto& [key, reward] : qObj->rewardsDictionary)
            building = building
                || (reward && questRewardType(reward->reward_type.value_or("")) == QuestRewardType::Building
                    && !reward->reward_definition.isNullish());
    m_layoutLoaded = building ? kWonderLayout : kClassName;
    if (!loadLayout(m_layoutLoaded))
        return false;
    rewardSetShown(m_inventoryImageView, false);
    const bool tutorial = tutorialRuns();
    // The two post buttons and the close button are alternatives: during the tutorial or on a
    // low-resolution phone the player gets the close button, otherwise the post buttons.
    const bool offerPosts = !tutorial && !ProgramSettings::isLowResolutionPhone();
    rewardSetShown(viralTellFriendsButton, offerPosts);
    rewardSetShown(viralPreviewButton, offerPosts);
    rewardSetShown(closeButton, !offerPosts);
    ViewManager::setCustomFontAndShadow(*view());
    centreViewOnScreen();
    if (tableView) {
        // Has to be in place before applyRewards, whose reloadData asks this row object for the
        // cell.
        m_tileRow = std::make_shared<QuestRewardTileRow>(*this);
        tableView->setDataSource(m_tileRow);
        tableView->setDelegate(m_tileRow);
        tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    }
    // Data that is not keyed leaves the header and the quest name as the layout has them, and no
    // reward is applied.
    if (data.isKeyed()) {
        rewardSetLabel(headerText, rewardText(1));
        rewardSetLabel(questNameText, qObj ? qObj->title : std::string());
        applyRewards();
    }
    rewardSetLabel(m_reward, rewardText(2));
    rewardSetLabel(m_you, rewardText(3));
    rewardSetTitle(viralTellFriendsButton, rewardText(6));
    rewardSetTitle(viralPreviewButton, rewardText(7));
    rewardSetTitle(closeButton, rewardText(5));
    return true;
}

// Runs as part of opening the popup and has lasting effects, since it can change the inventory and
// the unlocked scenes. Plain amounts are just displayed here; nothing in this method adds them to
// the player.
void QuestRewardPopUp::applyRewards()
{
    if (!qObj)
        return;
    // The player sees everything the quest paid: the building's card and every amount together,
    // whatever order the rewards come in.
    std::vector<std::string> amounts;
    bool building = false;
    for (const auto& [key, reward] : qObj->rewardsDictionary) {
        if (!reward)
            continue;
        const std::string type = reward->reward_type.value_or("");
        const std::string value = reward->reward_value.value_or("");
        const auto kind = questRewardType(type);
        // A building without a definition does not enter this branch; it falls through to the
        // amounts and is listed by value and name.
        if (kind == QuestRewardType::Building && !reward->reward_definition.isNullish()) {
            grantBuilding(reward->reward_definition);
            building = true;
        } else if (kind == QuestRewardType::Scene) {
            unlockScene(value);
        } else {
            // A value of "50" with the name "Coins" becomes "+50 Coins".
            amounts.push_back("+" + value + " " + getRewardNameByID(type));
        }
    }
    // Comes after the loop because grantBuilding hides questRewardText and showAmounts shows it
    // again. In the other order, a building listed last would hide the amounts.
    if (!amounts.empty())
        showAmounts(amounts, building);
}

void QuestRewardPopUp::grantBuilding(const Value& definition)
{
    auto game = server().model<GameModel>();
    auto user = server().user();
    auto decoration = rewardRecordOf<DecorationVO>(definition["decoVO"]);
    auto placed = rewardRecordOf<MuseumDecorationVO>(definition["mdVO"]);
    // When the definition holds no decoration of its own, the game's catalogue is asked for the
    // one with the placed piece's did.
    if (!decoration && placed && game)
        decoration = game->getDecorationWithDid(std::int32_t(longLongValueOf(placed->did)));
    bool wonder = false;
    if (decoration) {
        if (game)
            game->setDecorationDictionary({ decoration });
        // The piece is the server's, under the mdid it gave: a placement names it by that id.
        // Without one the server has not given it yet, and its next user record brings it.
        if (placed && user && placed->mdid > 0 && !rewardPieceHeld(*user, placed->mdid)) {
            // Reached just for a piece with a positive mdid that is not yet in the inventory, so
            // showing the same reward again adds no duplicate. A piece already held passes both
            // branches without a trace line.
            user->addToUserMuseumDecorationList(placed);
            user->moveToInventoryWithMuseum(placed);
        } else if (placed && placed->mdid <= 0) {
            TRACE_LINE(kTraceWarn, "quest {}: building reward {} without the server's mdid, not stored here",
                qObj ? qObj->questId : std::string(), placed->didText());
        }
        // Decides the share text and which picture stands beside the card: a wonder gets text 8
        // and the symbols, anything else text 9 and the inventory image. An unknown decoration
        // counts as not a wonder.
        wonder = decoration->kind.value_or("") == DecorationVO::kKindWonder;
    } else {
        TRACE_LINE(
            kTraceWarn, "quest {}: building reward without a known definition", qObj ? qObj->questId : std::string());
    }
    rewardSetLabel(shareTextLabel, rewardText(wonder ? 8 : 9));
    rewardSetShown(wonderSymbols, wonder);
    rewardSetShown(m_inventoryImageView, !wonder);
    rewardSetShown(questRewardText, false);
    if (tableView) {
        tableView->setHidden(false);
        tableView->setBackgroundColor(Color::clear());
    }
    // Must be set before reloadData, since the row reads it while building its cell. Without a
    // decoration it is null, and the row then holds an empty container.
    featureTile = decoration ? FeatureTile::initWithDecorationInfo(decoration, viewManager()) : nullptr;
    if (tableView)
        tableView->reloadData();
}

void QuestRewardPopUp::unlockScene(const std::string& value)
{
    const std::int32_t missionId = std::int32_t(longLongValueOf(Value(value)));
    // The unlock is recorded before the mission is looked up, so it does not depend on the mission
    // being known.
    if (auto game = server().model<GameModel>())
        game->addUnlockItem(wireNumber(UnlockedItemType::Mission), missionId);
    auto hog = server().missions();
    auto mission = hog ? hog->getMissionVO(missionId) : nullptr;
    if (!mission) {
        // Unlocked all the same; a popup without its scene would show nothing to play.
        TRACE_LINE(kTraceWarn, "scene reward {}: no such mission, no new-scene popup", missionId);
        return;
    }
    // The new-scene popup goes into the view manager's queue and gets the mission as the single
    // entry of its "missions" array.
    if (auto views = viewManager())
        views->addQueuedPopup(names::kNewScenePopUp,
            Value::dictionary(
                { { "missions", Value::array({ Value::object("MissionVO", Dictionary {}, mission) }) } }));
}

// Joins the amounts with three spaces, so "+50 Coins" and "+2 Energy" give "+50 Coins   +2
// Energy".
void QuestRewardPopUp::showAmounts(const std::vector<std::string>& amounts, bool building)
{
    std::string line;
    for (const auto& amount : amounts)
        line += (line.empty() ? "" : "   ") + amount;
    // With no building the card, the symbols and the share text have nothing to show. With one,
    // they stay as grantBuilding left them and the amounts are added to them.
    if (!building) {
        rewardSetLabel(shareTextLabel, std::string());
        rewardSetShown(wonderSymbols, false);
        rewardSetShown(tableView, false);
    }
    rewardSetShown(questRewardText, true);
    rewardSetLabel(questRewardText, line);
}

void QuestRewardPopUp::closeButtonClicked()
{
    // Keeps the popup alive until the handler returns, as close() may drop the last reference to
    // it.
    auto keep = shared_from_this();
    showTutorialStepAndCheckForSceneUnlock();
    showEnergyOfferAfterScene();
    close();
}

// Once the main view controller is gone, the answer is that no tutorial runs.
bool QuestRewardPopUp::tutorialRuns() const
{
    auto main = m_links.main.lock();
    return main && main->isTutorialMode();
}

void QuestRewardPopUp::viralTellFriendsButtonPressed()
{
    auto keep = shared_from_this();
    // The language folder picks the network: simplified Chinese posts through the microblog
    // client, every other language through the popup host. A refused microblog post or a player
    // not logged in leads to the social popup instead.
    if (ProgramSettings::languageFolder() == GameRulesVO::kChineseSimplifiedFolder) {
        const auto post = getPostInfo();
        if (MicroblogClient::sharedInstance()->postStatus(post.linkBody, post.imageURL))
            close();
        else
            loginToFacebook();
    } else {
        auto host = m_links.host.lock();
        if (host && host->isSocialLoggedIn())
            sendViralPost(getPostInfo());
        else
            loginToFacebook();
    }
    // Every path above has closed the popup by now, so this call relies on the reference taken at
    // the top.
    showEnergyOfferAfterScene();
}

// Unlike the posting button, this leaves the popup open, so the player can still post or close
// afterwards.
void QuestRewardPopUp::viralPreviewButtonPressed()
{
    auto host = m_links.host.lock();
    if (!host)
        return;
    auto game = server().model<GameModel>();
    const auto& rules = game ? game->gameRules : nullptr;
    host->showPostPreview(getPostInfo(), rules ? rules->linkTitleFacebook.value_or("") : std::string());
}

IQuestPopupHost::Post QuestRewardPopUp::getPostInfo() const
{
    IQuestPopupHost::Post post;
    auto game = server().model<GameModel>();
    // The conditional yields a temporary, and binding it to a const reference keeps it alive to
    // the end of the method.
    const auto& rules = game ? game->gameRules : nullptr;
    if (rules) {
        post.linkBody = rules->linkBodyFBQuestCompleteViral.value_or("");
        // The server's text carries the mark where the quest's title belongs; without a quest the
        // mark is replaced by nothing.
        rewardReplaceEvery(post.linkBody, kRewardQuestTitleMark, qObj ? qObj->title : std::string());
        post.linkURL = rules->appstoreLinkUrl.value_or("");
        post.linkTitle = rules->linkTitleFacebook.value_or("");
    }
    const std::string picture = rules ? rules->genericFacebookWallpostImageURL.value_or("") : std::string();
    auto host = m_links.host.lock();
    // The host has the final choice of picture; without one the address from the rules is used as
    // it is, which may be empty.
    post.imageURL = host ? host->decideWhichUrl(picture) : picture;
    // The microblog call is given just the body and the picture, so the link has to travel inside
    // the text.
    if (ProgramSettings::languageFolder() == GameRulesVO::kChineseSimplifiedFolder)
        post.linkBody += " " + (rules ? rules->appstoreShortLinkUrl.value_or("") : std::string());
    return post;
}

void QuestRewardPopUp::sendViralPost(IQuestPopupHost::Post post)
{
    auto keep = shared_from_this();
    if (auto host = m_links.host.lock()) {
        std::vector<Value> boards = host->findBoards();
        // The first board found is used; when there are none, post.board keeps its default and the
        // post is still sent.
        if (!boards.empty())
            post.board = boards.front();
        TrackerWrapper::sharedInstance().trackGameActionWithContext(
            kRewardAnalyticsContext, names::kViralMessage, true, std::nullopt, true);
        // The sink hears of the same event as the tracker, and an unset sink is skipped.
        if (const auto& sink = rewardEventSink())
            sink(kRewardAnalyticsContext, names::kViralMessage);
        host->postToBoard(post);
    }
    // Closes even when the host is gone and nothing was posted.
    close();
}

void QuestRewardPopUp::loginToFacebook()
{
    auto keep = shared_from_this();
    // Opens the social popup at the tab with index 4 and then closes this one, so the player does
    // not come back to the reward after logging in.
    if (auto views = viewManager())
        views->showSocialPopup(Value::dictionary({ { "index", kRewardInviteTab }, { "closePopup", true } }));
    close();
}

void QuestRewardPopUp::showEnergyOfferAfterScene()
{
    // The hook is optional, and calling an empty std::function would throw, hence the test before
    // the call.
    if (auto views = viewManager(); views && views->hooks().showEnergyPopupFromHogToISO)
        views->hooks().showEnergyPopupFromHogToISO();
}

void QuestRewardPopUp::showTutorialStepAndCheckForSceneUnlock()
{
    // Posts the step for one quest alone, and just while the tutorial runs; any other reward
    // closes without a notification.
    if (!tutorialRuns() || !qObj || qObj->questName != kTutorialQuest)
        return;
    NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
        Value::dictionary(
            { { names::kTutorialStepKey, kTutorialStep }, { names::kStepModeKey, kRewardTutorialStepMode } }));
}

} // namespace tessaly
