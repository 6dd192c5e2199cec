/*
 * Shows what a building needs for its next stage and carries the upgrade through to the server's
 * answer. initWithDict loads the layout, takes the building and its definition from the data and
 * calls refreshPopUp, which builds the tiles, the reward labels and the total cost; the table
 * methods lay those tiles out in rows. Both upgrade buttons lead to sendUpgradeStage, which covers
 * the popup layer with an overlay while the request runs. The reply reaches upgradeAnswered, which
 * closes the popup, applies the new totals and stage and schedules the level popup.
 */
#include "garden/hud/UpgradeBuildingPopUp.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "garden/hud/MaterialActions.h"
#include "garden/hud/MaterialManager.h"
#include "garden/hud/UpgradeBuildingTooltipController.h"
#include "garden/hud/UpgradeLevelInfoTile.h"
#include "garden/hud/UpgradeRequirementTile.h"
#include "garden/world/IsoManager.h"
#include "garden/world/UpgradeVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/DecorationTitle.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IPartnerReporter.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "server/vo/UpgradeResultVO.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaly {

namespace {

// The records keep their numbers as optional text; an absent one counts as 0.
std::int32_t popupNumber(const std::optional<std::string>& text)
{
    return text ? intValueOf(Value(*text)) : 0;
}

// A missing text shows its own key, so a label is not left blank.
std::string popupText(const char* key)
{
    return UITextManager::getUITextByKey(key, UpgradeBuildingPopUp::kTextClass).value_or(key);
}

void replaceAll(std::string& text, std::string_view marker, const std::string& with)
{
    // The search resumes behind the inserted text. A replacement that contains the marker itself
    // is therefore not expanded again, which would loop forever.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size()))
        text.replace(at, marker.size(), with);
}

} // namespace

// The names have to match those in the layout. They are bound here because initWithDict uses the
// outlets as soon as loadLayout returns.
UpgradeBuildingPopUp::UpgradeBuildingPopUp()
{
    outlet("upgradeLevelTileHolder", upgradeLevelTileHolder);
    outlet("tableView", tableView);
    outlet("titleLabel", titleLabel);
    outlet("m_xpGainLabel", m_xpGainLabel);
    outlet("m_reputationGainLabel", m_reputationGainLabel);
    outlet("m_currentLevelLabel", m_currentLevelLabel);
    outlet("m_upgradeInstantlyButton", m_upgradeInstantlyButton);
    outlet("m_upgradeInstantlyLabel", m_upgradeInstantlyLabel);
    outlet("m_upgradeButton", m_upgradeButton);
    outlet("m_goldIconImageView", m_goldIconImageView);
    outlet("m_level", m_level);
    action("upgradeButtonPressed:", [this](Control&) { upgradeButtonPressed(); });
    action("upgradeInstantlyButtonPressed:", [this](Control&) { upgradeInstantlyButtonPressed(); });
    action("tooltipButtonPressed:", [this](Control&) { tooltipButtonPressed(); });
    action("closeButtonPressed:", [this](Control&) { closeButtonPressed(); });
}

UpgradeBuildingPopUp::~UpgradeBuildingPopUp() = default;

// Returns a reference to the stored function, so assigning through it changes the preloader for
// later upgrades in the whole process.
UpgradeBuildingPopUp::ArtPreloader& UpgradeBuildingPopUp::artPreloader()
{
    // The process's default preloader (a test swaps its own): the running game's builder.
    static ArtPreloader preloader = [](const std::shared_ptr<DecorationVO>& definition) {
        IsoManager::sharedInstance()->loadDecoration(definition);
    };
    return preloader;
}

// Works on its own copy and swaps rather than shifts: with one silver row s, [a, b, s] becomes [s,
// b, a]. Null rows are passed over here and dropped later by refreshPopUp.
std::vector<std::shared_ptr<UpgradeRequirementVO>> UpgradeBuildingPopUp::silverRowsForward(
    std::vector<std::shared_ptr<UpgradeRequirementVO>> rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] && popupNumber(rows[i]->is_silver) == 1)
            std::swap(rows[i], rows[0]);
    }
    return rows;
}

int UpgradeBuildingPopUp::rowsFor(std::size_t tiles, int perRow)
{
    if (perRow <= 0)
        return 0;
    // Rounds up so that a partly filled last row counts: 5 tiles at 2 per row give (5 + 2 - 1) / 2
    // = 3, and no tiles give 0.
    return int((tiles + std::size_t(perRow) - 1) / std::size_t(perRow));
}

bool UpgradeBuildingPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFontAndShadow(*view());
    tableView->setBackgroundColor(Color::clear());
    tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // shared_from_this needs the popup to be owned by a shared_ptr already, so this cannot move
    // into the constructor.
    auto self = std::static_pointer_cast<UpgradeBuildingPopUp>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));

    upgradeLevelTile = std::make_shared<UpgradeLevelInfoTile>(viewManager());
    if (upgradeLevelTile->init())
        upgradeLevelTileHolder->addSubview(upgradeLevelTile->view());
    tilesArray.clear();
    m_purchaseAmount = 0;
    currentBuilding
        = data.isKeyed() ? data[MaterialManager::kMuseumDecorationKey].recordAs<MuseumDecorationVO>() : nullptr;
    currentBuildingDecoration
        = data.isKeyed() ? data[MaterialManager::kDecorationKey].recordAs<DecorationVO>() : nullptr;
    // Both records are required: the definition selects the requirements, and the building
    // supplies the current stage and the id that is sent.
    if (!currentBuilding || !currentBuildingDecoration) {
        TRACE_LINE(kTraceErr, "upgrade popup without its building");
        return false;
    }
    if (ProgramSettings::isPadDevice()) {
        // Despite its name this is the number of tiles side by side in one table row. It must be
        // set before refreshPopUp reloads the table, because the row count and the tile indexes
        // are computed from it.
        numberOfRow = 3;
        centreViewOnScreen();
    } else {
        numberOfRow = 2;
        Rect frame = view()->frame();
        frame.origin.x += kPhoneShiftX;
        frame.origin.y += kPhoneShiftY;
        view()->setFrame(frame);
        view()->setTransform(AffineTransform::scale(kPhoneScale, kPhoneScale));
    }
    m_previousXP = 0;
    refreshPopUp();
    m_level->setText(fmt::format("{} {}", panelText(2, kClassName), 5));
    return true;
}

void UpgradeBuildingPopUp::refreshPopUp()
{
    if (!currentBuilding || !currentBuildingDecoration)
        return;
    const DecorationVO& definition = *currentBuildingDecoration;
    // The stage is copied here, and sendUpgradeStage later asks for this value plus one. The stage
    // requested is thus the one whose requirements were shown, until the next refresh.
    currentLevel = currentBuilding->cur_stage;
    m_purchaseAmount = 0;
    const std::int32_t target = currentLevel + 1;
    std::string title = popupText("title");
    // With a text "Improve %s", a title "Gallery", a level word "Level" and a current stage of 2,
    // the label reads "Improve Gallery Level 3".
    replaceAll(title, "%s", fmt::format("{} {} {}", shownTitleOf(definition), panelText(1, kClassName), target));
    titleLabel->setText(title);

    auto game = server().model<GameModel>();
    const std::int32_t kind = popupNumber(definition.kind), subKind = popupNumber(definition.sub_kind);
    // The footprint is part of the lookup key, written as width, "x" and length: a width of 3 and
    // a length of "4" give "3x4". A missing length leaves "3x".
    const std::string dimension = fmt::format("{}x{}", definition.m_width, definition.length.value_or(""));
    auto rows = game ? game->getUpgradeRequirements(kind, subKind, target, dimension)
                     : std::vector<std::shared_ptr<UpgradeRequirementVO>> {};
    // An empty list also covers a missing GameModel, which is why the code below uses game without
    // a check. The return comes before the tiles, reward labels and buttons are touched.
    if (rows.empty())
        return;
    rows = silverRowsForward(std::move(rows));
    tilesArray.clear();
    std::int64_t amount = 0;
    for (const auto& row : rows) {
        if (!row || !row->count)
            continue;
        auto tile = std::make_shared<UpgradeRequirementTile>(viewManager());
        // A tile that cannot be set up is left out of both the grid and the cost, so the total
        // matches the tiles on show.
        if (!tile->initWithRequirement(row))
            continue;
        amount += tile->m_purchaseCost;
        tilesArray.push_back(std::move(tile));
    }
    // The costs are summed in 64 bits and capped, since a plain narrowing of a larger sum could
    // turn the price negative.
    m_purchaseAmount = std::int32_t(std::min<std::int64_t>(amount, INT32_MAX));

    if (auto result = game->getUpgradeResultVOWithKind(kind, subKind, target)) {
        // The record's experience counts per ground tile: 5 on a 3 by 4 building is shown as 5 *
        // 12 = 60.
        const std::int64_t tiles = std::int64_t(definition.m_width) * popupNumber(definition.length);
        m_xpGainLabel->setText(std::to_string(popupNumber(result->xp) * tiles));
        // Under the rewards' title the reputation the upgrade adds, as the server pays it: the
        // building's reputation at the target stage less what it gives now.
        const std::int64_t gain = std::int64_t(game->calculatedReputationForDecoration(definition, target))
            - game->calculatedReputationForDecoration(definition, currentLevel);
        // A target stage worth less than the current one shows 0 rather than a negative reward.
        m_reputationGainLabel->setText(std::to_string(std::max<std::int64_t>(0, gain)));
        // is_upgradable is used as a stage number, the last one the building can reach, so this
        // label shows the reputation at the final stage.
        upgradeLevelTile->reputationLabel->setText(
            std::to_string(game->calculatedReputationForDecoration(definition, popupNumber(definition.is_upgradable))));
    }
    upgradeLevelTile->updateData(currentBuildingDecoration, currentLevel);
    tableView->reloadData();
    // Rows now, not at the next picture: their tiles fill on the next pass of the run loop.
    tableView->layoutIfNeeded();

    // A total other than 0 means something still has to be bought, so the instant button appears
    // with its price and gold icon. At 0 the plain button takes its place; the two are not shown
    // together.
    const bool instant = m_purchaseAmount != 0;
    m_upgradeInstantlyButton->setHidden(!instant);
    m_upgradeInstantlyLabel->setHidden(!instant);
    m_goldIconImageView->setHidden(!instant);
    m_upgradeButton->setHidden(instant);
    if (instant)
        m_upgradeInstantlyLabel->setText(fmt::format("{} {}", popupText("upgradeInstant"), m_purchaseAmount));
    else
        m_upgradeButton->setTitle(popupText("upgrade"));
    m_currentLevelLabel->setText(popupText("rewards_title"));
}

int UpgradeBuildingPopUp::numberOfRowsInSection(TableView&, int)
{
    return rowsFor(tilesArray.size(), numberOfRow);
}

double UpgradeBuildingPopUp::heightForRowAtIndexPath(TableView&, const IndexPath&)
{
    return ProgramSettings::isPadDevice() ? 146 : 152;
}

std::shared_ptr<TableViewCell> UpgradeBuildingPopUp::cellForRowAtIndexPath(TableView& table, const IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    View* holder = nullptr;
    if (cell) {
        holder = cell->contentView().viewWithTag(kHolderTag);
        if (holder) {
            // A reused cell still holds the tiles of the row it showed before. The first child is
            // taken anew on each pass because removal changes the list, and the local pointer
            // keeps the child alive while it is detached.
            while (!holder->subviews().empty()) {
                const std::shared_ptr<View> child = holder->subviews().front();
                child->removeFromSuperview();
            }
        }
    } else {
        cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, kCellIdentifier);
        const bool pad = ProgramSettings::isPadDevice();
        auto made = std::make_shared<View>(Rect { 0, 0, pad ? 409.0 : 268.0, pad ? 154.0 : 149.0 });
        made->setBackgroundColor(Color::clear());
        made->setClipsToBounds(true);
        made->setTag(kHolderTag);
        cell->contentView().addSubview(made);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setIndentationWidth(0);
        cell->setBackgroundColor(Color::clear());
        cell->contentView().setBackgroundColor(Color::clear());
        Rect frame = cell->frame();
        frame.size = made->frame().size;
        cell->setFrame(frame);
        // A raw pointer is enough, as the cell's content view took the holder in above.
        holder = made.get();
    }
    if (!holder)
        return cell;
    const std::size_t first = std::size_t(path.row) * std::size_t(numberOfRow);
    // The last row may be short: with 5 tiles at 3 per row, row 1 runs from index 3 to min(6, 5) =
    // 5 and shows two tiles.
    const std::size_t end = std::min(first + std::size_t(numberOfRow), tilesArray.size());
    for (std::size_t i = first; i < end; ++i) {
        const auto& tileView = tilesArray[i]->view();
        const double column = double(i % std::size_t(numberOfRow));
        Rect frame = tileView->frame();
        // The column follows from the tile's index, so column 2 starts two tile widths and two
        // gaps from the left.
        frame.origin = { column * (frame.size.width + kTileGap), kTileTop };
        tileView->setFrame(frame);
        holder->addSubview(tileView);
    }
    return cell;
}

void UpgradeBuildingPopUp::willDisplayCell(TableView&, TableViewCell&, const IndexPath& path)
{
    const std::size_t first = std::size_t(path.row) * std::size_t(numberOfRow);
    const std::size_t end = std::min(first + std::size_t(numberOfRow), tilesArray.size());
    for (std::size_t i = first; i < end; ++i) {
        // Held weakly, because a refresh or the end of the popup can discard the tile before the
        // run loop gets to it; the load is then skipped.
        std::weak_ptr<UpgradeRequirementTile> tile = tilesArray[i];
        RunLoop::main().performAfterDelay(0, [tile] {
            if (auto live = tile.lock())
                live->loadTileData();
        });
    }
}

void UpgradeBuildingPopUp::upgradeButtonPressed()
{
    sendUpgradeStage();
}

void UpgradeBuildingPopUp::upgradeInstantlyButtonPressed()
{
    auto player = server().user();
    // Having exactly the price is enough. Without a player the shortage message appears and
    // nothing is sent.
    if (player && player->realCash() >= m_purchaseAmount)
        sendUpgradeStage();
    else
        UpgradeRequirementTile::showNotEnough(viewManager(), true);
}

void UpgradeBuildingPopUp::tooltipButtonPressed()
{
    auto views = viewManager();
    if (!views || !views->popupLayer())
        return;
    auto help = std::make_shared<UpgradeBuildingTooltipController>();
    if (!help->init())
        return;
    help->updateLabelText(popupText("tooltip"));
    views->showPopover(help, *views->popupLayer());
}

void UpgradeBuildingPopUp::closeButtonPressed()
{
    // Keeps the popup alive until close has returned, even if closing drops the last other owner.
    auto self = shared_from_this();
    close();
}

void UpgradeBuildingPopUp::sendUpgradeStage()
{
    if (!currentBuilding)
        return;
    auto player = server().user();
    // Noted before the request, so that upgradeAnswered can show the experience gained as the
    // difference.
    m_previousXP = player ? player->xp() : 0;
    const std::string mdid = std::to_string(currentBuilding->mdid);
    const std::string amount = std::to_string(m_purchaseAmount);
    // The partner is told only of upgrades that cost something.
    if (m_purchaseAmount != 0) {
        if (const auto& partner = server().game().partner)
            partner->userConsume(std::string("8"), amount, mdid, std::to_string(player ? player->level() : 0), "0");
    }
    auto self = std::static_pointer_cast<UpgradeBuildingPopUp>(shared_from_this());
    // The popup passes itself as the delegate, and kUpgradeActionId is what
    // executionCompletedWithActionId checks to recognise the answer.
    server().actions()->execute<UpgradeStageAction>(kUpgradeActionId,
        std::static_pointer_cast<ActionManagerDelegate>(self),
        { .mdid = mdid, .toStage = std::to_string(currentLevel + 1), .moneyCharged = amount });
    auto views = viewManager();
    // The overlay stays over the popup layer until removeUpgradeOverlay runs: on a failure, on a
    // reply without usable data, or just before the level popup opens.
    if (views && views->popupLayer())
        views->addOverlayViewWithRect(views->popupLayer()->frame(), *views->popupLayer(), kUpgradeOverlayTag);
}

void UpgradeBuildingPopUp::removeUpgradeOverlay()
{
    auto views = viewManager();
    if (!views || !views->popupLayer())
        return;
    // The second test keeps the popup layer itself in place should the lookup by tag return it.
    if (View* overlay = views->popupLayer()->viewWithTag(kUpgradeOverlayTag);
        overlay && overlay != views->popupLayer().get())
        overlay->removeFromSuperview();
}

void UpgradeBuildingPopUp::showUpgradePopup()
{
    removeUpgradeOverlay();
    if (auto views = viewManager())
        views->showPopup(LevelUpgradePopup::kClassName, nullptr,
            Value::dictionary({
                { "upgradedDecoration", Value::object("DecorationVO", Dictionary {}, currentBuildingDecoration) },
                { "upgradedMuseumDecoration",
                    Value::object(MuseumDecorationVO::kClassName, Dictionary {}, currentBuilding) },
            }));
}

void UpgradeBuildingPopUp::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId == kUpgradeActionId)
        upgradeAnswered(object);
}

// Only the overlay goes; the popup stays open, so the player can press the button again.
bool UpgradeBuildingPopUp::executionFailedWithActionId(int, const Value&)
{
    removeUpgradeOverlay();
    return true;
}

void UpgradeBuildingPopUp::upgradeAnswered(const Value& reply)
{
    // Taken before close, which may release the popup's other owners. The delayed call below
    // captures it too, so the object lives until showUpgradePopup has run.
    auto self = std::static_pointer_cast<UpgradeBuildingPopUp>(shared_from_this());
    close();
    const Value& data = reply.isKeyed() ? reply["dataVO"] : Value();
    auto upgrade = data.isNullish() ? nullptr : recordFrom<UpgradeVO>(data);
    if (!upgrade || !currentBuilding || !currentBuildingDecoration) {
        // Without the server's word on the stage nothing changed: no sound, no rewards.
        TRACE_LINE(kTraceErr, "upgrade reply without its UpgradeVO: nothing changed");
        removeUpgradeOverlay();
        return;
    }
    auto player = server().user();
    std::int32_t reputationGain = 0;
    if (player) {
        // The gain is the total after the edit less this one. A reply without a reputation
        // therefore gives 0 and no effect is queued for it.
        const std::int32_t before = player->reputation();
        // A total the reply leaves out stays as it is: 0 would stop the energy's regeneration.
        player->beginEdit();
        if (upgrade->reputation)
            player->setReputation(popupNumber(upgrade->reputation));
        if (upgrade->maxEnergy)
            player->setMaxEnergy(popupNumber(upgrade->maxEnergy));
        if (upgrade->realCash)
            player->setRealCash(popupNumber(upgrade->realCash));
        player->update();
        reputationGain = player->reputation() - before;
    }
    // The stage has to be stored before the checks further down read it, and before the level
    // popup receives the building.
    if (upgrade->toStage)
        currentBuilding->cur_stage = *upgrade->toStage;
    else
        TRACE_LINE(kTraceWarn, "upgrade reply without \"to_stage\": the stage stays {}", currentBuilding->cur_stage);
    auto views = viewManager();
    playSound(sounds::kFinishBuilding);
    const double x = currentBuilding->m_x, z = currentBuilding->m_z;
    if (views && reputationGain >= 1)
        views->addToAwardEffectQueueWithTimeDelay(0, { x - 1, z }, fmt::format("+{}", reputationGain), 1, 5, true);
    // Compares with the value sendUpgradeStage noted; without a player the gain is 0.
    const std::int32_t xpGain = player ? player->xp() - m_previousXP : 0;
    if (views && xpGain >= 1)
        views->addToAwardEffectQueueWithTimeDelay(1, { x, z - 2 }, fmt::format("+{}", xpGain), 0, 4, true);
    RunLoop::main().performAfterDelay(kLevelPopupDelay, [self] { self->showUpgradePopup(); });

    const std::int32_t stage = currentBuilding->cur_stage;
    const std::int32_t last = popupNumber(currentBuildingDecoration->is_upgradable);
    // The building has just reached its last stage. With is_upgradable at "5", this holds for
    // stage 5, while the art preload below is for stage 4.
    if (stage == last)
        NotificationCenter::defaultCenter().post(ModeManager::kUpdateUpgradedBuilding);
    auto game = server().model<GameModel>();
    if (game && game->gameRules && game->gameRules->m_TC_chapters_enabled
        && currentBuildingDecoration->m_isCrystalBuilding && stage == 1)
        NotificationCenter::defaultCenter().post(ModeManager::kUpdateTimeCrystalConstruction);
    // One stage short of the last, the upgraded definition goes to the preloader now, so its art
    // is asked for ahead of the final upgrade. Nothing is loaded if the model knows no such
    // definition.
    if (game && stage == last - 1) {
        if (auto upgraded = game->getUpgradedStaticDM(Value(currentBuildingDecoration->did.value_or(""))))
            artPreloader()(upgraded);
    }
}

} // namespace tessaly
