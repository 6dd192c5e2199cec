/*
 * Drives the mode machine through its normal, create, edit and inventory modes with notices, taps,
 * pans and pinches, and checks mode, preview, popover, selection and the fake host's log. The
 * machine keeps two buildings apart: realBuilding() is the selected one in the world,
 * fakeBuilding() the preview that drags and flips change. Taps fill the first; a drag or flip in
 * edit mode makes the second from it; cancel and reset remove the preview. In edit mode the
 * selected index must be set before the tap, so the tests go index, tap, drag.
 */
#include "EditModeFixture.h"

#include <ostream>

#include "foundation/RunLoop.h"
#include "isoEngine/World.h"
#include "server/Logger/TraceLog.h"
#include "shell/SharedNames.h"
#include "shell/gestures/GardenGestures.h"

namespace tessaly::editmode {
namespace {

using worldtest::definition;

// ---- Transitions -------------------------------------------------------------------------------------

struct TransitionCase {
    const char* what;
    // Modes appear as plain numbers in these tables: 0 create, 4 edit, 8 normal, 16 inventory.
    std::int32_t from;
    const char* event;
    bool mainApp;
    bool withObject;
    std::int32_t mode;
    bool preview;
    // 0 is no popover, 2 the placement popover.
    std::int32_t popup;
    bool popupAllowed;
    std::vector<std::string> expectedLog; // in order, among others
};

void PrintTo(const TransitionCase& c, std::ostream* os)
{
    *os << c.what;
}

class Transitions : public EditModeTest, public ::testing::WithParamInterface<TransitionCase> { };

TEST_P(Transitions, ModePreviewPopoverAndNotices)
{
    const TransitionCase& c = GetParam();
    host->mainApp = c.mainApp;
    auto stall = definition("stall", 2, 2);
    // Bring the machine to the starting mode.
    if (c.from == IModeManager::kModeEdit)
        post(ModeManager::kEditModeInitiated);
    else if (c.from == IModeManager::kModeCreate)
        startCreate(stall);
    else if (c.from == IModeManager::kModeInventory)
        startInventory(stall, "1");
    // Entering the starting mode writes log lines of its own, such as "sound BuySell" for create,
    // which must not satisfy the expected list.
    host->log.clear();
    host->mainApp = c.mainApp;
    // Copied to std::string so that == compares the characters; on const char* it would compare
    // addresses.
    const std::string event = c.event;
    if (event == "create")
        startCreate(c.withObject ? stall : nullptr);
    else if (event == "inventory")
        startInventory(stall, "2");
    else if (event == "edit")
        post(ModeManager::kEditModeInitiated);
    else if (event == "cancel")
        post(ModeManager::kPlaceCancel);
    else if (event == "reset")
        post(names::kResetModes);
    EXPECT_EQ(machine->currentMode(), c.mode);
    EXPECT_EQ(machine->fakeBuilding() != nullptr, c.preview);
    EXPECT_EQ(machine->visiblePopup(), c.popup);
    EXPECT_EQ(machine->isPopupAllowed(), c.popupAllowed);
    auto at = host->log.begin();
    for (const std::string& line : c.expectedLog) {
        // Each search starts where the last match was found, so the lines must come in this order
        // but others may stand between them. After a miss, at is end() and the later lines miss
        // too.
        at = std::find(at, host->log.end(), line);
        EXPECT_NE(at, host->log.end()) << "missing or out of order: " << line;
    }
}

// Create mode needs the main app: without it the mode stays 8 and no popover shows, though a
// preview is made. Create without an object changes the mode but makes no preview. Cancel leaves
// create mode for edit mode, not normal, while inventory mode keeps its mode.
const TransitionCase kTransitions[] = {
    { "normal_create", 8, "create", true, true, 0, true, 2, false,
        { "sound BuySell", "hideBottomHud", "post hideStatusPopover" } },
    { "normal_create_without_object", 8, "create", true, false, 0, false, 0, true, { "sound BuySell" } },
    { "normal_create_not_main_app", 8, "create", false, true, 8, true, 0, true, { "sound BuySell" } },
    { "normal_inventory", 8, "inventory", true, true, 16, true, 2, false, { "hideBottomHud" } },
    { "normal_edit", 8, "edit", true, false, 4, false, 0, true, { "hideBottomHud" } },
    { "create_cancel", 0, "cancel", true, false, 4, false, 0, true, { "sound ClosePopup" } },
    { "inventory_cancel_keeps_mode", 16, "cancel", true, false, 16, false, 0, true, { "sound ClosePopup" } },
    { "edit_cancel", 4, "cancel", true, false, 4, false, 0, true, { "sound ClosePopup" } },
    { "create_reset", 0, "reset", true, false, 8, false, 0, true, { "hideStatus", "refreshQuests" } },
    { "inventory_reset", 16, "reset", true, false, 8, false, 0, true, { "hideStatus", "refreshQuests" } },
    { "edit_create", 4, "create", true, true, 0, true, 2, false, { "sound BuySell" } },
};

INSTANTIATE_TEST_SUITE_P(EditMode, Transitions, ::testing::ValuesIn(kTransitions),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.what); });

TEST_F(EditModeTest, CreateModeDuringTheTutorialAddsNoBarAndAnnouncesTheStatue)
{
    // The tutorial flag and the building's name are both set before create mode starts, because
    // the bar and the notice are decided by that one call.
    host->tutorial = true;
    auto statue = definition("statue", 1, 1);
    statue->name = names::kTutorialBuilding;
    startCreate(statue);
    EXPECT_EQ(barViews(), 0);
    EXPECT_TRUE(host->has("post TutorialStepNotification 22 0"));
}

TEST_F(EditModeTest, OnlyOneModeBarAtATime)
{
    post(ModeManager::kEditModeInitiated);
    // Three is the count for a single bar, so a bar left behind by an earlier mode would raise the
    // number.
    EXPECT_EQ(barViews(), 3);
    startInventory(definition("stall", 1, 1), "0");
    startCreate(definition("stall", 1, 1));
    EXPECT_EQ(barViews(), 3) << "a second mode start replaces the bar";
}

// ---- Tint rule -------------------------------------------------------------------------------------

struct TintCase {
    const char* what;
    std::int32_t mode;
    int previewX, previewZ, previewRotation;
    // Whether the moved building is set as the machine's real building, whose old cells edit mode
    // can then forgive.
    bool withReal;
    bool otherInTheWay;
    bool green;
};

void PrintTo(const TintCase& c, std::ostream* os)
{
    *os << c.what;
}

class Tint : public EditModeTest, public ::testing::WithParamInterface<TintCase> { };

TEST_P(Tint, GreenOnlyWhereThePreviewMayStand)
{
    const TintCase& c = GetParam();
    // The building being moved: 2 x 1 at (2, 2); another at (6, 6).
    BuildingController* moved = build("moved", 2, 1, 2, 2);
    build("other", 2, 2, 6, 6);
    if (c.mode == IModeManager::kModeEdit)
        post(ModeManager::kEditModeInitiated);
    else if (c.mode == IModeManager::kModeCreate)
        startCreate(definition("x", 1, 1));
    else if (c.mode == IModeManager::kModeInventory)
        startInventory(definition("x", 1, 1), "0");
    machine->setRealBuilding(c.withReal ? moved : nullptr);
    // startCreate and startInventory make a preview of their own; the one under test is put in
    // afterwards, at the cell and rotation of the case.
    auto record = worldtest::placed(c.previewX, c.previewZ, c.previewRotation);
    machine->createFakeBuildingWithStaticData(definition("moved", 2, 1), record);
    machine->setVisiblePopup(IModeManager::kPopupPlacement);
    // One call sets the tint and the accept button together; a red preview must come with a
    // disabled accept button, or it could be placed.
    machine->handleTintOnFakeBuildingSetPlacementPopupButtons();
    EXPECT_EQ(green(), c.green);
    EXPECT_EQ(red(), !c.green);
    EXPECT_EQ(acceptEnabled(), c.green);
}

// The moved building covers (2, 2) and (3, 2). A preview at (3, 2) shares the second cell and is
// green only in edit mode with the real building set; in create and inventory mode the old place
// still counts as taken. With rotation 1 at (2, 2) it covers (2, 2) and (2, 3). At (9, 0) it would
// reach x = 10, past the edge.
const TintCase kTints[] = {
    { "free_ground", 4, 0, 0, 0, true, false, true },
    { "outside_the_garden", 4, 9, 0, 0, true, false, false },
    { "own_old_place_edit", 4, 3, 2, 0, true, false, true },
    { "own_old_place_create", 0, 3, 2, 0, true, false, false },
    { "own_old_place_inventory", 16, 3, 2, 0, true, false, false },
    { "own_old_place_flipped", 4, 2, 2, 1, true, false, true },
    { "over_another_building", 4, 6, 6, 0, true, true, false },
    { "overlap_without_real_building", 4, 3, 2, 0, false, false, false },
};

INSTANTIATE_TEST_SUITE_P(EditMode, Tint, ::testing::ValuesIn(kTints),
    [](const ::testing::TestParamInfo<TintCase>& info) { return std::string(info.param.what); });

// ---- adjustPlacementPopover ------------------------------------------------------------------------

TEST_F(EditModeTest, PlacementPopoverFlipIsOffInCreateAndOnInInventoryPlacement)
{
    startCreate(definition("stall", 1, 1));
    EXPECT_FALSE(flipEnabled());
    EXPECT_TRUE(acceptEnabled());
    EXPECT_TRUE(placementShown());
    post(names::kResetModes);
    EXPECT_FALSE(placementShown());
    // The stage travels as text: "3" arrives in the preview's record as cur_stage 3, so a building
    // from the inventory keeps its stage.
    startInventory(definition("stall", 1, 1), "3");
    EXPECT_TRUE(flipEnabled());
    EXPECT_TRUE(placementShown());
    EXPECT_EQ(ModeManager::recordOf(machine->fakeBuilding())->cur_stage, 3);
}

// ---- Single taps -------------------------------------------------------------------------------------

struct TapCase {
    const char* what;
    std::int32_t mode;
    const char* name;
    const char* kind;
    int state; // activeState
    bool tapToFinish;
    bool crystal;
    bool tutorial;
    const char* opened; // host line, "edit" for the edit popover, "" for nothing
    int buttons; // flip, sell, store, upgrade as bits 8, 4, 2, 1; -1: not checked
};

void PrintTo(const TapCase& c, std::ostream* os)
{
    *os << c.what;
}

class SingleTap : public EditModeTest, public ::testing::WithParamInterface<TapCase> { };

TEST_P(SingleTap, OpensThePopoverThatFits)
{
    const TapCase& c = GetParam();
    host->tutorial = c.tutorial;
    host->crystalChapters = true;
    host->neighbours = 3;
    std::shared_ptr<FakeEditPlay> play;
    BuildingController* b = build("b", 2, 2, 1, 1, c.kind, 0, &play);
    auto d = ModeManager::definitionOf(b);
    d->name = c.name;
    d->reputation = "5";
    d->is_upgradable = "3";
    // Together with the remain value below this gives "construction 600 42": the 42.7 that is left
    // is reported without its fraction.
    d->build_time = "600";
    d->m_isCrystalBuilding = c.crystal;
    // This 4 and the reputation of 5 are the last two numbers in "wonderStatus 2 4 5".
    d->wonder_stages = Value::array({ Value::dictionary({ { "req_friends", "4" } }) });
    play->state = c.state;
    play->remain = 42.7;
    play->tapToFinish = c.tapToFinish;
    if (c.mode == IModeManager::kModeEdit) {
        post(ModeManager::kEditModeInitiated);
        machine->setSelectedBuildingIndex(indexOf(b));
    }
    host->log.clear();
    tap(indexOf(b));
    EXPECT_EQ(host->log.front(), "sound TabFlip2");
    const std::string opened = c.opened;
    if (opened == "edit") {
        EXPECT_TRUE(editShown());
        EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupEdit);
    } else {
        EXPECT_FALSE(editShown());
        if (!opened.empty()) {
            EXPECT_TRUE(host->has(opened)) << opened;
        }
        // Every line other than the expected one must be absent, so an empty expected string means
        // that none of the four popovers opened.
        for (const char* line : { "construction 600 42", "status 0 5 3", "wonderStatus 2 4 5", "upgradePopup" }) {
            if (opened != line) {
                EXPECT_FALSE(host->has(line)) << line;
            }
        }
    }
    if (c.buttons >= 0) {
        EditModePopUp& p = machine->editModePopUp();
        // Packs the four buttons into one number so that a mismatch shows them together: 0b1011 is
        // flip 8, store 2 and upgrade 1, with sell off. cancelButton is the store button.
        const int got = (p.flipButton->isEnabled() ? 8 : 0) | (p.sellButton->isEnabled() ? 4 : 0)
            | (p.cancelButton->isEnabled() ? 2 : 0) | (p.m_upgradeButton->isEnabled() ? 1 : 0);
        EXPECT_EQ(got, c.buttons);
    }
}

// In normal mode a path and a tap-to-finish open nothing, and the crystal case wins over
// construction though its state is also 0. In edit mode a path cannot be flipped, a wonder cannot
// be sold, and the time machine can be neither sold nor stored. An unfinished building keeps flip
// and sell, but loses both for kind 8 or during the tutorial.
const TapCase kTaps[] = {
    { "normal_path", 8, "road", "6", 1, false, false, false, "", -1 },
    { "normal_wonder_finished", 8, "pyramid", "2", 1, false, false, false, "status 0 5 3", -1 },
    { "normal_wonder_building", 8, "pyramid", "2", 0, false, false, false, "wonderStatus 2 4 5", -1 },
    { "normal_under_construction", 8, "stall", "1", 0, false, false, false, "construction 600 42", -1 },
    { "normal_crystal_building", 8, "stall", "1", 0, false, true, false, "upgradePopup", -1 },
    { "normal_tap_to_finish", 8, "stall", "1", 0, true, false, false, "", -1 },
    { "normal_finished", 8, "stall", "1", 1, false, false, false, "status 0 5 3", -1 },
    { "edit_path", 4, "road", "6", 1, false, false, false, "edit", 0b0111 },
    { "edit_wonder", 4, "pyramid", "2", 1, false, false, false, "edit", 0b1011 },
    { "edit_time_machine", 4, "time_machine", "1", 1, false, false, false, "edit", 0b1001 },
    { "edit_finished", 4, "stall", "1", 1, false, false, false, "edit", 0b1111 },
    { "edit_under_construction", 4, "stall", "1", 0, false, false, false, "edit", 0b1100 },
    { "edit_under_construction_kind_7", 4, "stall", "7", 0, false, false, false, "edit", 0b1100 },
    { "edit_under_construction_kind_8", 4, "stall", "8", 0, false, false, false, "edit", 0b0000 },
    { "edit_under_construction_tutorial", 4, "stall", "1", 0, false, false, true, "edit", 0b0000 },
    { "edit_tap_to_finish", 4, "stall", "1", 0, true, false, false, "", -1 },
};

INSTANTIATE_TEST_SUITE_P(EditMode, SingleTap, ::testing::ValuesIn(kTaps),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.what); });

TEST_F(EditModeTest, TimeMachineOpensTheSceneSelectionATenthOfASecondLater)
{
    host->tutorial = true;
    BuildingController* b = build("tm", 2, 2, 1, 1);
    ModeManager::definitionOf(b)->name = ModeManager::kTimeMachine;
    tap(indexOf(b));
    EXPECT_TRUE(host->has("post TutorialStepNotification 5 1"));
    EXPECT_TRUE(host->has("overlay 1249811"));
    EXPECT_FALSE(host->has("startSelectPanel"));
    EXPECT_FALSE(machine->isStatusPopupVisible());
    // 0.05 is short of the tenth of a second, and 0.05 + 0.06 = 0.11 is past it, so the two steps
    // bracket the delay.
    advance(0.05);
    EXPECT_FALSE(host->has("startSelectPanel"));
    advance(0.06);
    EXPECT_TRUE(host->has("startSelectPanel"));
}

TEST_F(EditModeTest, TapsInEditModeWithoutSelectionOrInCreateModeAreIgnored)
{
    BuildingController* b = build("b", 1, 1, 1, 1);
    post(ModeManager::kEditModeInitiated);
    tap(indexOf(b));
    EXPECT_FALSE(editShown());
    startCreate(definition("x", 1, 1));
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    // The popover from startCreate is still up: the tap neither replaced nor closed it.
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupPlacement);
}

// ---- Pans and pinches --------------------------------------------------------------------------------

TEST_F(EditModeTest, ACameraPanHidesAndReshowsPopoversWithTheirFlagsKept)
{
    std::shared_ptr<FakeEditPlay> play;
    BuildingController* b = build("b", 2, 2, 1, 1, "1", 0, &play);
    play->tapToFinish = true;
    play->crystalTooltip = true;
    BuildingController* s = build("s", 1, 1, 5, 5);
    tap(indexOf(s));
    ASSERT_TRUE(machine->isStatusPopupVisible());
    host->log.clear();
    panStart(ModeManager::kPanOffSelection);
    EXPECT_TRUE(host->has("hideStatus"));
    EXPECT_EQ(play->calls, (std::vector<std::string> { "hideTapToFinish", "hideCrystalTooltip" }));
    // The flag stays true while the popover is hidden; it is what tells the pan end to bring the
    // popover back.
    EXPECT_TRUE(machine->isStatusPopupVisible());
    post(GardenGestures::kPanEnd);
    EXPECT_EQ(play->calls.back(), "showCrystalTooltip");
    EXPECT_TRUE(host->has("status 0 0 0"));

    // In edit mode the edit popover hides and comes back; visiblePopup never changes.
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(s));
    tap(indexOf(s));
    ASSERT_TRUE(editShown());
    panStart(ModeManager::kPanOffSelection);
    EXPECT_FALSE(editShown());
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupEdit);
    post(GardenGestures::kPanEnd);
    EXPECT_TRUE(editShown());
    (void)b;
}

struct DragStartCase {
    const char* what;
    const char* kind;
    bool neighbourOverlaps;
    bool green;
    bool flip;
};

void PrintTo(const DragStartCase& c, std::ostream* os)
{
    *os << c.what;
}

class DragStart : public EditModeTest, public ::testing::WithParamInterface<DragStartCase> { };

TEST_P(DragStart, CopiesCellAndRotation)
{
    const DragStartCase& c = GetParam();
    BuildingController* b = build("b", 2, 1, 3, 3, c.kind, 1);
    // A 2 x 1 building with rotation 1 covers (3, 3) and (3, 4), so the 1 x 1 neighbour at (3, 4)
    // overlaps it from the start.
    if (c.neighbourOverlaps)
        build("n", 1, 1, 3, 4);
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    // A pan on the selected building's own index starts a drag: the preview takes over its cell
    // and rotation, and the real one stays put as realBuilding().
    panStart(indexOf(b));
    BuildingController* preview = machine->fakeBuilding();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->gridX(), 3);
    EXPECT_EQ(preview->gridZ(), 3);
    EXPECT_EQ(preview->rotation(), 1);
    EXPECT_EQ(machine->realBuilding(), b);
    EXPECT_EQ(green(), c.green);
    EXPECT_EQ(acceptEnabled(), c.green);
    EXPECT_EQ(flipEnabled(), c.flip);
    EXPECT_FALSE(editShown());
    EXPECT_TRUE(placementShown());
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupPlacement);
    EXPECT_FALSE(machine->isPopupAllowed());
}

// Overlap turns the preview red and blocks accept but leaves flip on; a path (kind 6) has flip off
// although it is free to be placed.
const DragStartCase kDragStarts[] = {
    { "alone", "1", false, true, true },
    { "over_a_neighbour", "1", true, false, true },
    { "path", "6", false, true, false },
};

INSTANTIATE_TEST_SUITE_P(EditMode, DragStart, ::testing::ValuesIn(kDragStarts),
    [](const ::testing::TestParamInfo<DragStartCase>& info) { return std::string(info.param.what); });

TEST_F(EditModeTest, DragsSnapToTheCellUnderTheFinger)
{
    BuildingController* b = build("b", 2, 2, 1, 1);
    build("other", 2, 2, 6, 6);
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    panStart(indexOf(b));
    // The host reports a drag, and each step sets the ground cell under the finger; an empty value
    // means no ground there.
    host->dragged = true;
    struct Step {
        std::optional<std::pair<int, int>> ground;
        int x, z;
        bool green;
    };
    // The preview follows the finger even to cells where it may not stand, turning red there. At
    // (5, 5) it covers 5 to 6 both ways and meets the other building at (6, 6); at (2, 1) it
    // overlaps only its own old cells, which edit mode allows; at (9, 9) it reaches 10.
    const Step steps[] = {
        { std::pair { 4, 2 }, 4, 2, true }, { std::pair { 5, 5 }, 5, 5, false }, // over the other building
        { std::nullopt, 5, 5, false }, // no ground: stays
        { std::pair { 2, 1 }, 2, 1, true }, // over its own old place
        { std::pair { 9, 9 }, 9, 9, false }, // leaves the garden
    };
    for (const Step& s : steps) {
        host->groundCell = s.ground;
        panOn();
        EXPECT_EQ(machine->fakeBuilding()->gridX(), s.x);
        EXPECT_EQ(machine->fakeBuilding()->gridZ(), s.z);
        EXPECT_EQ(green(), s.green);
        // Hidden for the whole drag; kPanEnd below shows it again even though the preview then
        // rests on a red cell.
        EXPECT_FALSE(placementShown());
    }
    post(GardenGestures::kPanEnd);
    EXPECT_TRUE(placementShown());
    EXPECT_FALSE(machine->isPopupAllowed());
}

TEST_F(EditModeTest, PinchHidesAndReshowsWithTheTapToFinishException)
{
    std::shared_ptr<FakeEditPlay> play;
    BuildingController* b = build("b", 2, 2, 1, 1, "1", 0, &play);
    host->upgradesEnabled = true;
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    ASSERT_TRUE(editShown());
    EXPECT_TRUE(play->upgradeTooltip);
    pinch(-1);
    EXPECT_FALSE(editShown());
    EXPECT_FALSE(play->upgradeTooltip);
    pinch(1.2);
    EXPECT_TRUE(editShown());
    EXPECT_TRUE(play->upgradeTooltip);
    pinch(-1);
    // Set while everything is hidden, so the next pinch has to look at the building's current
    // state, not at what was showing before.
    play->tapToFinish = true;
    pinch(1.2);
    EXPECT_FALSE(editShown()) << "a visible tap-to-finish keeps the popover hidden";
    EXPECT_FALSE(play->upgradeTooltip) << "and the tooltips";
}

TEST_F(EditModeTest, PinchInNormalModeHidesAndReshowsTheStatusPopover)
{
    BuildingController* b = build("b", 2, 2, 1, 1);
    tap(indexOf(b));
    host->log.clear();
    pinch(-1);
    EXPECT_EQ(host->log, (std::vector<std::string> { "hideStatus" }));
    pinch(1.0);
    EXPECT_TRUE(host->has("status 0 0 0"));
}

// ---- Flips, cancel, reset --------------------------------------------------------------------------------

TEST_F(EditModeTest, FlipsTurnThePreviewNotTheBuilding)
{
    BuildingController* b = build("b", 3, 1, 1, 1);
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    host->log.clear();
    // With no preview yet, kEditFlip makes one from the selected building, already turned;
    // kPlaceFlip later turns the preview back, so its rotation goes from 1 to 0.
    post(ModeManager::kEditFlip);
    ASSERT_NE(machine->fakeBuilding(), nullptr);
    EXPECT_EQ(machine->fakeBuilding()->rotation(), 1);
    EXPECT_EQ(b->rotation(), 0);
    // A 3 x 1 building at (1, 1) covers (1, 1) to (1, 3) once turned, and shares (1, 1) with its
    // old place.
    EXPECT_TRUE(green()) << "over its own old place in edit mode";
    EXPECT_FALSE(editShown());
    EXPECT_TRUE(placementShown());
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupPlacement);
    EXPECT_FALSE(machine->isPopupAllowed());
    EXPECT_TRUE(host->has("sound TabFlip1"));
    post(ModeManager::kPlaceFlip);
    EXPECT_EQ(machine->fakeBuilding()->rotation(), 0);
    EXPECT_TRUE(flipEnabled());
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "sound TabFlip1"), 2);
}

struct CancelCase {
    const char* what;
    bool stamped, ready;
    const char* expected; // "" none
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.what;
}

class TutorialCancel : public EditModeTest, public ::testing::WithParamInterface<CancelCase> { };

TEST_P(TutorialCancel, AnnouncesTheSecondStatue)
{
    const CancelCase& c = GetParam();
    host->tutorial = true;
    host->anubisStamped = c.stamped;
    host->anubisReady = c.ready;
    startCreate(definition("statue", 1, 1));
    post(ModeManager::kPlaceCancel);
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeEdit);
    const std::string expected = c.expected;
    // secondAnubisHandled is reported exactly when a notice is expected, so the first case also
    // shows that an unstamped statue marks nothing as handled.
    EXPECT_EQ(host->has("secondAnubisHandled 1"), !expected.empty());
    if (!expected.empty()) {
        EXPECT_TRUE(host->has(expected));
    }
}

// The first number in the notice is 23 when the statue is only stamped and 24 when it is ready as
// well.
const CancelCase kCancels[] = {
    { "not_stamped", false, false, "" },
    { "stamped", true, false, "post TutorialStepNotification 23 1" },
    { "stamped_and_ready", true, true, "post TutorialStepNotification 24 1" },
};

INSTANTIATE_TEST_SUITE_P(EditMode, TutorialCancel, ::testing::ValuesIn(kCancels),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.what); });

TEST_F(EditModeTest, CancelInEditModeClearsTheSelectionAndShowsTheBuilding)
{
    BuildingController* b = build("b", 2, 2, 1, 1);
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    panStart(indexOf(b));
    // Hidden by hand, so that the visible view below can only be the work of the cancel.
    b->getView()->setVisible(false);
    post(ModeManager::kPlaceCancel);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
    EXPECT_TRUE(b->getView()->isVisible());
    EXPECT_EQ(machine->selectedBuildingIndex(), -1);
    EXPECT_FALSE(placementShown());
    EXPECT_EQ(barViews(), 3) << "the bar stays";
}

TEST_F(EditModeTest, ResetForgetsTheStatusPopoverSoAPanEndCannotBringItBack)
{
    BuildingController* b = build("b", 2, 2, 1, 1);
    tap(indexOf(b));
    ASSERT_TRUE(machine->isStatusPopupVisible());
    post(names::kResetModes);
    EXPECT_FALSE(machine->isStatusPopupVisible());
    host->log.clear();
    // Both ways of bringing a popover back are tried, since pan end and pinch each reshow the
    // status popover on the strength of the flag that the reset cleared.
    post(GardenGestures::kPanEnd);
    pinch(1.0);
    EXPECT_FALSE(host->has("status 0 0 0"));
    EXPECT_EQ(machine->realBuilding(), b) << "the selection itself stays";
}

TEST_F(EditModeTest, ResetClosesEverything)
{
    BuildingController* b = build("b", 2, 2, 1, 1);
    std::shared_ptr<FakeEditPlay> play;
    build("c", 1, 1, 6, 6, "1", 0, &play);
    play->state = 0;
    // c was built right after b, so it stands one place further on in the world's list; its state
    // 0 opens the construction popover.
    tap(indexOf(b) + 1);
    ASSERT_TRUE(machine->isConstructionPopupVisible());
    // Create mode adds the bar, a preview and the placement popover, which gives the reset more to
    // clear than the construction popover alone.
    startCreate(definition("x", 1, 1));
    post(names::kResetModes);
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeNormal);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupNone);
    EXPECT_TRUE(machine->isPopupAllowed());
    EXPECT_FALSE(machine->isConstructionPopupVisible());
    EXPECT_TRUE(host->has("hideConstruction"));
    EXPECT_EQ(barViews(), 0);
    EXPECT_FALSE(placementShown());
}

TEST_F(EditModeTest, NeighbourVisitResetsAndForgetsTheSelection)
{
    BuildingController* b = build("b", 2, 2, 1, 1);
    tap(indexOf(b));
    startCreate(definition("x", 1, 1));
    host->log.clear();
    // Goes further than kResetModes, which keeps realBuilding(): here the pointer and the selected
    // index are dropped too.
    machine->resetForNeighborVisiting();
    EXPECT_TRUE(host->has("post resetModes"));
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeNormal);
    EXPECT_EQ(machine->realBuilding(), nullptr);
    EXPECT_EQ(machine->selectedBuildingIndex(), -1);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
    EXPECT_FALSE(machine->isStatusPopupVisible());
    EXPECT_EQ(barViews(), 0);
}

TEST_F(EditModeTest, UpgradeTooltipsShowOnlyInEditModeOnceTheSystemIsReady)
{
    std::shared_ptr<FakeEditPlay> play;
    build("b", 1, 1, 1, 1, "1", 0, &play);
    // While the system is not ready, entering edit mode puts up no tooltips, so the test asks for
    // them again once the flag is set.
    host->systemReady = false;
    post(ModeManager::kEditModeInitiated);
    EXPECT_FALSE(play->upgradeTooltip);
    host->systemReady = true;
    machine->showAllUpgradeTooltips(true);
    EXPECT_TRUE(play->upgradeTooltip);
    machine->showAllUpgradeTooltips(false);
    EXPECT_FALSE(play->upgradeTooltip);
    machine->showAllUpgradeTooltips(true);
    post(names::kResetModes);
    EXPECT_FALSE(play->upgradeTooltip) << "normal mode takes them all down";
}

// ---- Upgrades, arrivals, removal, bad input ------------------------------------------------------------

TEST_F(EditModeTest, AnUpgradedBuildingStaysSelectedAtItsNewIndex)
{
    BuildingController* first = build("first", 2, 2, 1, 1);
    BuildingController* second = build("second", 1, 1, 6, 6);
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(first));
    tap(indexOf(first));
    // The notice replaces the building with a new controller, which can stand at another index.
    // From here on the test uses realBuilding() rather than first, and knows the building by its
    // did.
    post(ModeManager::kUpdateUpgradedBuilding);
    BuildingController* rebuilt = machine->realBuilding();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(ModeManager::definitionOf(rebuilt)->did, std::optional<std::string>("first"));
    EXPECT_EQ(machine->selectedBuildingIndex(), indexOf(rebuilt));
    EXPECT_NE(machine->selectedBuildingIndex(), indexOf(second));
    EXPECT_TRUE(host->has("buildingController"));
    // The next drag moves the rebuilt building.
    panStart(machine->selectedBuildingIndex());
    EXPECT_EQ(machine->fakeBuilding()->gridX(), 1);
    EXPECT_EQ(machine->realBuilding(), rebuilt);
}

TEST_F(EditModeTest, TimeCrystalConstructionFinishesTheSelectedBuilding)
{
    std::shared_ptr<FakeEditPlay> play;
    BuildingController* b = build("b", 1, 1, 1, 1, "1", 0, &play);
    play->crystalTooltip = true;
    // The notice works on realBuilding(), so setting it directly is enough, with no tap or mode
    // change.
    machine->setRealBuilding(b);
    post(ModeManager::kUpdateTimeCrystalConstruction);
    EXPECT_EQ(play->calls, (std::vector<std::string> { "setStateOfBuilding 1", "hideCrystalTooltip" }));
}

TEST_F(EditModeTest, NewArtReanchorsThePlacementPopover)
{
    startCreate(definition("x", 1, 1));
    // Moves the popover away and gives it a known size, so the anchor sums below are plain: 186 /
    // 2 = 93 to the left and 70 up.
    machine->placementPopover().view()->setFrame({ 0, 0, 186, 70 });
    const int before = host->hudsToFront;
    post(World::kNewAssetLoaded);
    const Rect f = machine->placementPopover().view()->frame();
    BuildingView* v = machine->fakeBuilding()->getView();
    EXPECT_DOUBLE_EQ(f.origin.x, v->getPopoverAnchorX() - 93);
    EXPECT_DOUBLE_EQ(f.origin.y, v->getPopoverAnchorY() - 70);
    // The HUD has to be raised again after the new art; the counter is compared with its earlier
    // value because startCreate may have raised it already.
    EXPECT_GT(host->hudsToFront, before);
}

TEST_F(EditModeTest, TheSelectionIsDroppedWhenItsBuildingLeavesTheWorld)
{
    BuildingController* b = build("b", 2, 2, 1, 1);
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    tap(indexOf(b));
    post(ModeManager::kShowSellPopUp);
    ASSERT_NE(machine->sellPopUp(), nullptr);
    machine->setVisiblePopup(IModeManager::kPopupEdit);
    // removeBuilding returns ownership of the building, and reset() gives it up at once, so b must
    // not be used below and the machine must have let go of it.
    world->removeBuilding(b).reset();
    EXPECT_EQ(machine->realBuilding(), nullptr);
    EXPECT_EQ(machine->selectedBuildingIndex(), -1);
    EXPECT_EQ(machine->sellPopUp(), nullptr);
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupNone);
    post(ModeManager::kEditFlip);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
}

TEST_F(EditModeTest, BadInputLeavesTheStateAsItWas)
{
    BuildingController* b = build("b", 2, 2, 1, 1);
    std::shared_ptr<FakeEditPlay> play;
    BuildingController* c = build("c", 1, 1, 6, 6, "1", 0, &play);
    play->state = IEditGamePlay::kUnderConstruction;
    tap(indexOf(c));
    ASSERT_TRUE(machine->isConstructionPopupVisible());
    host->log.clear();
    tap(42);
    EXPECT_TRUE(machine->isConstructionPopupVisible()) << "a tap outside the list closes nothing";
    EXPECT_EQ(machine->realBuilding(), c);
    EXPECT_FALSE(host->has("hideConstruction"));
    machine->setRealBuilding(nullptr);
    post(ModeManager::kEditModeInitiated);
    machine->setSelectedBuildingIndex(indexOf(b));
    for (int index : { 7, -3, 1000 }) {
        tap(index);
        EXPECT_EQ(machine->selectedBuildingIndex(), indexOf(b));
        EXPECT_EQ(machine->realBuilding(), nullptr);
        EXPECT_FALSE(editShown());
    }
    // Selected and panned index agree here, so only a check against the world's list can stop the
    // drag from starting.
    machine->setSelectedBuildingIndex(5);
    panStart(5);
    EXPECT_EQ(machine->fakeBuilding(), nullptr);
}

TEST_F(EditModeTest, BadInputIsTracedWithItsCause)
{
    TraceLogInit(kTraceVerb, false, nullptr, 1, 1); // ring only; a no-op when already started
    auto traced = [](const std::string& text) {
        for (const auto& line : TraceLogger::shared().ringLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    tap(42);
    EXPECT_TRUE(traced("singleTap: buildIndex 42 is not in the world's list"));
    startCreate(nullptr);
    EXPECT_TRUE(traced("createModeInitiated without a building"));
    EXPECT_EQ(machine->visiblePopup(), IModeManager::kPopupNone);
    startCreate(definition("x", 1, 1));
    host->dragged = true;
    // A drag is on but there is no ground cell, so the pan is traced and the preview stays where
    // startCreate put it, at kGrid / 2.
    host->groundCell.reset();
    panOn();
    EXPECT_TRUE(traced("panOn: no ground tile under the finger"));
    EXPECT_EQ(machine->fakeBuilding()->gridX(), kGrid / 2);
}

TEST_F(EditModeTest, APreviewGoesToTheGridCentreWhenNoGroundIsUnderTheScreenCentre)
{
    // No ground cell is set here, so the preview falls back to the middle cell on both axes; a
    // drag in the same situation keeps its old cell instead.
    startCreate(definition("x", 1, 1));
    ASSERT_NE(machine->fakeBuilding(), nullptr);
    EXPECT_EQ(machine->fakeBuilding()->gridX(), kGrid / 2);
    EXPECT_EQ(machine->fakeBuilding()->gridZ(), kGrid / 2);
}

} // namespace
} // namespace tessaly::editmode
