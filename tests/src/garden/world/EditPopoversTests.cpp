/*
 * Checks the sell popup, the edit popover, the placement popover and the mode selector bar by
 * driving the mode machine with notices and taps, then reading the widgets and the fake host's
 * log. The sell and upgrade-row tests share one path: place a building, adjust its definition,
 * enter edit mode, select it, tap it and read what opened. That order counts, since a tap in edit
 * mode is ignored while nothing is selected. Where a press must be judged alone, the log is
 * cleared just before it.
 */
#include "EditModeFixture.h"
#include "server/ProgramRegion.h"

#include <ostream>

#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::editmode {
namespace {

using worldtest::definition;

// ---- Sell popup --------------------------------------------------------------------------------------

struct SellValueCase {
    // Also becomes the suffix of the test name, so each value must be unique and hold only
    // letters, digits and underscores.
    const char* what;
    std::optional<std::string> silver, gold;
    const char* shown;
};

// GoogleTest finds PrintTo through the type's namespace and uses it in failure messages; without
// it a case would be shown as raw bytes.
void PrintTo(const SellValueCase& c, std::ostream* os)
{
    *os << c.what;
}

class SellValue : public EditModeTest, public ::testing::WithParamInterface<SellValueCase> { };

TEST_P(SellValue, AFifthOfTheSilverOrTwoHundredSilverAGoldPiece)
{
    const SellValueCase& c = GetParam();
    BuildingController* b = build("b", 1, 1, 1, 1);
    auto d = ModeManager::definitionOf(b);
    d->ingame_cash_cost = c.silver;
    d->real_cash_cost = c.gold;
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    post(ModeManager::kShowSellPopUp);
    SellPopUp* popup = machine->sellPopUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->sellBtnText->text(), c.shown);
}

// With both prices set, or a negative one, neither rule applies and the label keeps the text from
// its layout, so those rows expect the dash.
const SellValueCase kSellValues[] = {
    { "silver_125", "125", "0", "PopUpSell.4 25" },
    { "silver_12", "12", "0", "PopUpSell.4 2" },
    { "silver_13_rounds_up", "13", "0", "PopUpSell.4 3" },
    { "gold_3", "0", "3", "PopUpSell.4 600" },
    { "no_price", std::nullopt, std::nullopt, "PopUpSell.4 0" },
    { "both_prices_keep_the_layout", "100", "2", "—" },
    { "negative_keeps_the_layout", "-5", "0", "—" },
};

INSTANTIATE_TEST_SUITE_P(EditPopovers, SellValue, ::testing::ValuesIn(kSellValues),
    [](const ::testing::TestParamInfo<SellValueCase>& info) { return std::string(info.param.what); });

TEST_F(EditModeTest, SellPopUpAsksByTitleAndSellsOnlyOnItsSellButton)
{
    BuildingController* titled = build("stall", 1, 1, 1, 1);
    ModeManager::definitionOf(titled)->name = "stall";
    ModeManager::definitionOf(titled)->image_path = "stall_art";
    BuildingController* untitled = build("rock", 1, 1, 4, 4);
    host->titles["stall"] = "Tea stall";
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(titled));
    tap(indexOf(titled));
    post(ModeManager::kShowSellPopUp);
    SellPopUp* popup = machine->sellPopUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->sellText->text(), "Tea stall?");
    EXPECT_EQ(popup->sellItemIndex, indexOf(titled));
    EXPECT_TRUE(host->has("stream Buildings/stall_art/thumb.png"));
    EXPECT_TRUE(host->has("sound WindowOpen"));
    EXPECT_EQ(popup->m_sell->text(), "PopUpSell.1");
    EXPECT_EQ(popup->m_cancel->text(), "PopUpSell.3");
    // Centred on the layout screen; the edit popover hides but visiblePopup stays 4.
    const Rect f = popup->view()->frame();
    // 512 and 384 are half of 1024 and 768, so taking off half the popup's size centres it
    // whatever size the layout gives.
    EXPECT_DOUBLE_EQ(f.origin.x, 512 - f.size.width / 2);
    EXPECT_DOUBLE_EQ(f.origin.y, 384 - f.size.height / 2);
    EXPECT_FALSE(editShown());
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupEdit);

    popup->cancelButtonClicked();
    EXPECT_EQ(machine->sellPopUp(), nullptr);
    EXPECT_FALSE(host->has("post editSell"));

    machine->setSelectedBuildingIndex(indexOf(untitled));
    tap(indexOf(untitled));
    post(ModeManager::kShowSellPopUp);
    popup = machine->sellPopUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->sellText->text(), "this item?");
    popup->sellButtonClicked();
    EXPECT_TRUE(host->has("post editSell"));
    EXPECT_TRUE(host->has("sound ButtonClickYes"));
    EXPECT_EQ(machine->sellPopUp(), nullptr);
}

// The sell question closes a Chinese title with the edition's "？".
TEST_F(EditModeTest, TheSellQuestionClosesWithTheEditionsQuestionMark)
{
    // The folder is process-wide, so the old value is kept and put back before the ASSERT: a
    // failing ASSERT returns from the test at once and would leave zh_tw/ set for the tests that
    // follow.
    const std::string before = ProgramRegion::languageFolder();
    ProgramRegion::setLanguageFolder("zh_tw/");
    BuildingController* titled = build("gate", 1, 1, 1, 1);
    ModeManager::definitionOf(titled)->name = "gate";
    host->titles["gate"] = "月亮門";
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(titled));
    tap(indexOf(titled));
    post(ModeManager::kShowSellPopUp);
    SellPopUp* popup = machine->sellPopUp();
    // The text is checked after this restore, so the question has to be composed when the popup
    // opens, not when it is read.
    ProgramRegion::setLanguageFolder(before);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->sellText->text(), "月亮門？");
}

// ---- Edit popover -------------------------------------------------------------------------------------

struct UpgradeRowCase {
    const char* what;
    const char* upgradable;
    int stage;
    bool rulesAllow;
    bool crystal;
    // Whether the upgrade row is expected; it needs upgrades left and the rules' consent. Crystal
    // only changes which button stands in it.
    bool row;
};

void PrintTo(const UpgradeRowCase& c, std::ostream* os)
{
    *os << c.what;
}

class UpgradeRow : public EditModeTest, public ::testing::WithParamInterface<UpgradeRowCase> { };

// The popover takes its width from whichever background is showing, and the time-crystal button
// replaces the ordinary upgrade button instead of joining it. Selling is blocked only while the
// crystal row shows.
TEST_P(UpgradeRow, WideWithTheUpgradeRowOnlyWhileUpgradesRemain)
{
    const UpgradeRowCase& c = GetParam();
    host->upgradesEnabled = c.rulesAllow;
    BuildingController* b = build("b", 1, 1, 1, 1, "1", 0);
    auto d = ModeManager::definitionOf(b);
    d->is_upgradable = c.upgradable;
    d->m_isCrystalBuilding = c.crystal;
    ModeManager::recordOf(b)->cur_stage = c.stage;
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    EditModePopUp& p = machine->editModePopUp();
    EXPECT_EQ(p.m_upgradeBackground->isHidden(), !c.row);
    EXPECT_EQ(p.m_normalBackground->isHidden(), c.row);
    EXPECT_DOUBLE_EQ(p.view()->frame().size.width,
        c.row ? p.m_upgradeBackground->frame().size.width : p.m_normalBackground->frame().size.width);
    EXPECT_EQ(!p.m_tcUpgradeButton->isHidden(), c.row && c.crystal);
    EXPECT_EQ(!p.m_upgradeButton->isHidden(), c.row && !c.crystal);
    EXPECT_EQ(p.sellButton->isEnabled(), !(c.row && c.crystal));
    if (c.row && c.crystal) {
        EXPECT_TRUE(p.m_tcUpgradeButton->isEnabled());
    }
}

// At "3", stage 1 still has upgrades left and stage 3 has none. A definition of "1" has no
// upgrades even at stage 0, so a stage below the number is not enough by itself.
const UpgradeRowCase kUpgradeRows[] = {
    { "upgradable", "3", 1, true, false, true },
    { "time_crystal", "3", 1, true, true, true },
    { "fully_upgraded", "3", 3, true, false, false },
    { "not_upgradable", "1", 0, true, false, false },
    { "rules_forbid", "3", 1, false, false, false },
};

INSTANTIATE_TEST_SUITE_P(EditPopovers, UpgradeRow, ::testing::ValuesIn(kUpgradeRows),
    [](const ::testing::TestParamInfo<UpgradeRowCase>& info) { return std::string(info.param.what); });

TEST_F(EditModeTest, EditPopoverButtonsPostTheirNotices)
{
    BuildingController* b = build("b", 1, 1, 1, 1);
    EditModePopUp& p = machine->editModePopUp();
    p.m_decoration = ModeManager::definitionOf(b);
    struct Press {
        std::function<void()> press;
        const char* expected;
    };
    const Press presses[] = {
        { [&] { p.sellButtonClicked(); }, "post showSellPopUp" },
        { [&] { p.cancelButtonClicked(); }, "post editInventory" },
        { [&] { p.upgradeButtonClicked(); }, "upgradePopup" },
        { [&] { p.tcUpgradeButtonPressed(); }, "upgradePopup" },
    };
    for (const Press& press : presses) {
        // Cleared for each press, so the upgradePopup line from the ordinary button cannot pass
        // for the crystal button's.
        host->log.clear();
        press.press();
        EXPECT_TRUE(host->has(press.expected)) << press.expected;
    }
    host->log.clear();
    p.flipButtonClicked();
    EXPECT_EQ(host->log.front(), "sound TabFlip1");
}

// ---- Placement popover ------------------------------------------------------------------------------

TEST_F(EditModeTest, PlacementPopoverStandsAboveItsAnchorAndBelowTheTutorialOverlay)
{
    PlacementPopover fresh(*host);
    fresh.view();
    EXPECT_FALSE(fresh.flipButton->isEnabled()) << "flip starts disabled";

    host->overlay = std::make_shared<::tessaly::View>(Rect { 0, 0, 1024, 768 });
    // The overlay is added before the popover is shown, so plain appending would put the popover
    // on top; the subview checks below want it inserted underneath, at index 0.
    host->layer->addSubview(host->overlay);
    host->tutorial = true;
    BuildingController* b = build("b", 1, 1, 1, 1);
    fresh.viewToAdd = host->layer.get();
    fresh.showPopoverinView(b->getView());
    const auto& subviews = host->layer->subviews();
    ASSERT_EQ(subviews.size(), 2u);
    EXPECT_EQ(subviews[0], fresh.view());
    EXPECT_EQ(subviews[1], host->overlay);
    const Rect f = fresh.view()->frame();
    EXPECT_DOUBLE_EQ(f.origin.x, b->getView()->getPopoverAnchorX() - f.size.width / 2);
    // The anchor is the middle of the popover's bottom edge: half the width lies to its left and
    // the full height above it.
    EXPECT_DOUBLE_EQ(f.origin.y, b->getView()->getPopoverAnchorY() - f.size.height);

    struct Press {
        void (PlacementPopover::*press)();
        const char* expected;
    };
    // The handlers are called directly, so a disabled flip button does not stop them. The one flip
    // in the list leaves isFlipped true, and the cancel after it does not undo that.
    for (const Press& press : { Press { &PlacementPopover::acceptButtonClicked, "post placeOK" },
             Press { &PlacementPopover::flipButtonClicked, "post placeFlip" },
             Press { &PlacementPopover::cancelButtonClicked, "post placeCancel" } }) {
        host->log.clear();
        (fresh.*press.press)();
        EXPECT_TRUE(host->has(press.expected)) << press.expected;
    }
    EXPECT_TRUE(fresh.isFlipped);
}

// ---- Mode selector bar --------------------------------------------------------------------------------

struct BarCase {
    const char* what;
    bool home;
    bool pad;
    std::vector<std::string> expected;
};

void PrintTo(const BarCase& c, std::ostream* os)
{
    *os << c.what;
}

class ModeBar : public EditModeTest, public ::testing::WithParamInterface<BarCase> { };

TEST_P(ModeBar, BackAndHomeReturnToTheGarden)
{
    const BarCase& c = GetParam();
    host->pad = c.pad;
    startCreate(definition("x", 1, 1));
    ModeSelect* bar = machine->modeSelect();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(barViews(), 3);
    EXPECT_EQ(bar->view()->frame().origin.y, 718);
    EXPECT_EQ(bar->homeButtonView->frame().origin.x, c.pad ? 904 : 972);
    EXPECT_EQ(bar->m_back->text(), "ModeSelectorButtons.1");
    EXPECT_EQ(bar->m_home->text(), "ModeSelectorButtons.2");
    // Drops the lines written on entering create mode, which the exact comparison below would
    // otherwise see.
    host->log.clear();
    if (c.home)
        bar->homeButtonClicked();
    else
        bar->backButtonClicked();
    EXPECT_EQ(host->log, c.expected);
    EXPECT_EQ(barViews(), 0);
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeNormal);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
}

// Home asks for the bottom HUD twice and back once, and off the pad home also sets the zoom to
// 1.4. Only back posts drawBottomDrawer.
const BarCase kBars[] = {
    { "back", false, true,
        { "sound ClosePopup", "post drawBottomDrawer", "post resetModes", "hideStatus", "refreshQuests",
            "showBottomHud" } },
    { "home_pad", true, true,
        { "sound ButtonClickYes", "post resetModes", "hideStatus", "refreshQuests", "showBottomHud",
            "showBottomHud" } },
    { "home_phone", true, false,
        { "sound ButtonClickYes", "post resetModes", "hideStatus", "refreshQuests", "showBottomHud", "showBottomHud",
            "zoom 1.4" } },
};

INSTANTIATE_TEST_SUITE_P(EditPopovers, ModeBar, ::testing::ValuesIn(kBars),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tessaly::editmode
