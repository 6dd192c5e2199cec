// The building drawer: which definitions and stored pieces it lists, its tabs and its ways out.

#include "DrawerFixture.h"

#include "store/EnergyTile.h"

namespace tessaly::test {

// Tabs are named by single bits: in these tests 2 lists definitions of kind 7, 8 those of kind 2,
// 32 the garden sizes of kind 4, and 64 the stored pieces. A test fills definitions and inventory
// first and then calls openDrawer(), as the lists are read from them.
class BuildingDrawer : public DrawerFixture { };

TEST_F(BuildingDrawer, TheExpansionTabOffersOnlyTheNextGardenSize)
{
    define({ .did = 1500, .kind = 4, .width = 8, .height = 8 });
    define({ .did = 1501, .kind = 4, .width = 9, .height = 9 });
    define({ .did = 1502, .kind = 4, .width = 10, .height = 10 });
    // Not square, so it is no next size: from a 9 by 9 garden the drawer has to offer 1502 and
    // leave this one out.
    define({ .did = 1504, .kind = 4, .width = 9, .height = 10 });
    // Gives tab 2 something to list, to show that a garden of full size empties the expansion tab
    // and not the others.
    define({ .did = 1201, .kind = 7 });
    struct Case {
        int grid;
        int tab;
        std::vector<int> listed;
        bool notice;
    };
    // From 8 the next size is 9, from 9 it is 10, and at 10 nothing is left, so the notice takes
    // the place of the tiles. The last case is also an empty list at full size, but on the
    // inventory tab, where this notice must stay away.
    for (const Case& c : { Case { 8, 32, { 1501 }, false }, Case { 9, 32, { 1502 }, false }, Case { 10, 32, {}, true },
             Case { 10, 2, { 1201 }, false }, Case { 10, 64, {}, false } }) {
        SCOPED_TRACE(std::to_string(c.grid) + " tab " + std::to_string(c.tab));
        drawerHost->grid = { c.grid, c.grid };
        auto drawer = openDrawer(c.tab);
        EXPECT_EQ(dids(*drawer), c.listed);
        EXPECT_EQ(shown(drawer->maximumGridText), c.notice);
        EXPECT_EQ(drawer->maximumGridText->text(), drawerText(15));
    }
}

TEST_F(BuildingDrawer, TheShopSortsAndSkipsWhatIsNotForSaleTheInventoryKeepsIt)
{
    define({ .did = 1201, .kind = 7, .order = 30 });
    // Its order of 10 would put it second, between 1204 and 1203, if the shop did not skip it.
    define({ .did = 1202, .kind = 7, .inShop = "0", .order = 10 });
    define({ .did = 1203, .kind = 7, .order = 20 });
    define({ .did = 1204, .kind = 7, .order = 5 });
    // Sorted as text, "5" would come after "20" and "30" and 1204 would end up last; sorted by
    // number it leads.
    definitions[1204]->display_order = Value("5"); // decoded as text, still before 10
    auto drawer = openDrawer(2);
    EXPECT_EQ(dids(*drawer), (std::vector<int> { 1204, 1203, 1201 }));
    EXPECT_EQ(drawer->drawerType, BuildingDrawerController::kShopList);
    // A definition whose kind reads 0 is never for sale, whichever list asks for it.
    define({ .did = 1900, .kind = 0 });
    // Set directly on the open drawer, to ask for kind 0 without going through a tab.
    drawer->setNewBuildingType(0);
    EXPECT_TRUE(drawer->pTiles().empty());

    // Stores the very definition the shop left out, so the inventory list is shown to ignore the
    // shop flag.
    user()->setUserInventory({ piece(1202, 0, 1) });
    auto inventory = openDrawer(64);
    EXPECT_EQ(dids(*inventory), (std::vector<int> { 1202 }));
    EXPECT_EQ(inventory->drawerType, BuildingDrawerController::kInventoryList);
}

TEST_F(BuildingDrawer, StoredPiecesGroupByDefinitionAndStageAndUnknownOnesAreLeftOut)
{
    define({ .did = 1201, .kind = 7, .upgradable = 3 });
    define({ .did = 1001, .kind = 8 });
    auto orphan = piece(1001, 0, 4);
    // The second argument is the piece's stage. Two pieces of 1201 at stage 0 make one row with
    // the count 2, the one at stage 2 makes a row of its own, and the orphan would be a third row
    // if it were not dropped.
    user()->setUserInventory({ piece(1201, 0, 1), piece(1201, 0, 2), piece(1201, 2, 3), orphan });
    orphan->did = Value("9999"); // its definition is gone
    auto drawer = openDrawer(64);
    ASSERT_EQ(drawer->pTiles().size(), 2u);
    std::vector<std::pair<std::string, std::string>> groups;
    for (const auto& row : drawer->pTiles())
        groups.push_back({ row.numbers.value_or(""), row.level.value_or("") });
    // Both halves of a pair are text: the count first, then the stage.
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::string>> { { "2", "0" }, { "1", "2" } }));
    auto staged = drawer->tileAtRow(1);
    ASSERT_NE(staged, nullptr);
    EXPECT_EQ(staged->m_currentLevel, 2);
    // The stage comes before the count: " 2 x1" is one piece at stage 2.
    EXPECT_EQ(staged->m_currentLevelText->text(), drawerText(13) + " 2 x1");
    EXPECT_TRUE(staged->isDressedForInventory());
    EXPECT_EQ(staged->fTileBuyButton->titleForState(ControlStateNormal), drawerText(12));
    // A stored piece is already owned, so its tile carries another button caption and no price.
    EXPECT_FALSE(shown(staged->fTileCostText));
}

TEST_F(BuildingDrawer, AnEmptyInventoryShowsItsNoticeOrTheEnergyCans)
{
    define({ .did = 1201, .kind = 7 });
    struct Case {
        int cans;
        bool stored;
        int rows;
        bool notice;
        int firstBuildingRow;
    };
    // However many cans there are, they share one row ahead of the buildings: 3 cans and a piece
    // make 2 rows, with the building at row 1. The notice needs both cans and pieces to be
    // missing. A first building row of -1 means there is no building tile to look at.
    for (const Case& c : { Case { 0, false, 0, true, -1 }, Case { 3, false, 1, false, -1 },
             Case { 3, true, 2, false, 1 }, Case { 0, true, 1, false, 0 } }) {
        SCOPED_TRACE(std::to_string(c.cans) + (c.stored ? " with a piece" : " empty"));
        user()->setEnergyCans(c.cans);
        user()->setUserInventory(
            c.stored ? std::vector { piece(1201, 0, 1) } : std::vector<std::shared_ptr<MuseumDecorationVO>> {});
        auto drawer = openDrawer(64);
        EXPECT_EQ(drawer->tableView()->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(shown(drawer->inventoryEmptyLabel), c.notice);
        EXPECT_EQ(shown(drawer->inventorySendGiftsButton), c.notice);
        const auto& energy = drawer->energyTileController();
        // Stops the test here if the can tile is there without cans or missing with them, before
        // its labels are read.
        ASSERT_EQ(energy != nullptr, c.cans > 0);
        if (energy) {
            EXPECT_EQ(energy->amountLabel->text(), std::to_string(c.cans));
            EXPECT_EQ(energy->buyButtonLabel->text(), drawerText(12));
            EXPECT_FALSE(shown(energy->currencyImageView));
        }
        if (c.firstBuildingRow >= 0) {
            auto building = drawer->tileAtRow(c.firstBuildingRow);
            ASSERT_NE(building, nullptr);
            // The index counts rows of the strip, with the can row included, so it is 1 behind the
            // cans and not 0.
            EXPECT_EQ(building->tileIndex, c.firstBuildingRow);
        }
    }
    // The last can used: the strip reloads and the building moves to the front.
    user()->setEnergyCans(1);
    user()->setUserInventory({ piece(1201, 0, 1) });
    auto drawer = openDrawer(64);
    // Kept to compare later: it is the tile behind the can's row.
    auto building = drawer->tileAtRow(1);
    // Changing the count does not take the can tile away by itself, which is why it can still be
    // fetched below and told that its action has finished.
    user()->setEnergyCans(0);
    // The can tile's own answer to its last can reloads the strip.
    auto canTile = drawer->energyTileController();
    ASSERT_NE(canTile, nullptr);
    EXPECT_EQ(canTile->mode, EnergyTile::Mode::Can);
    canTile->executionCompletedWithActionId(EnergyTile::kCanActionId, Value());
    layOut(*drawer);
    // Compares the tile objects themselves: the building's tile is carried over from row 1 to row
    // 0 and not made anew.
    EXPECT_EQ(drawer->tileAtRow(0), building);
    EXPECT_EQ(drawer->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(BuildingDrawer, TheSendGiftsButtonOpensTheGiftsTab)
{
    auto drawer = openDrawer(64);
    // Calls the button's handler directly, so this covers what the tap does and not whether a
    // touch reaches the button.
    drawer->buttonGiftTapped();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].name, "SocialPopUp");
    // The same popup that the bottom bar opens at 4 and 1; the gifts stand at index 8.
    EXPECT_EQ(popups[0].data["index"].asInt(), 8);
    EXPECT_EQ(drawerHost->calls.back(), "sound WindowOpen");
    EXPECT_EQ(drawer->inventorySendGiftsButton->titleForState(ControlStateNormal), drawerText(4));
}

TEST_F(BuildingDrawer, TheStripScrollsBackToTheRememberedRowWhenItStillExists)
{
    for (int did = 1201; did <= 1205; ++did)
        define({ .did = did, .kind = 7 });
    // Five definitions fill rows 0 to 4. Row 3 is still there and is selected again; 5 is the
    // first row past the end and 12 lies well beyond it, and both fall back to row 0.
    for (const auto& [remembered, selected] : { std::pair { 12, 0 }, std::pair { 3, 3 }, std::pair { 5, 0 } }) {
        // Has to be set before the drawer opens, as the row is looked up while it opens.
        bottom()->lastRowVisitedAtBuildDrawer = remembered;
        auto drawer = openDrawer(2);
        // The selected row is an optional, so the test stops here if it is empty and does not read
        // through it below.
        ASSERT_TRUE(drawer->tableView()->indexPathForSelectedRow());
        EXPECT_EQ(drawer->tableView()->indexPathForSelectedRow()->row, selected) << remembered;
    }
}

TEST_F(BuildingDrawer, SeveralBitsHighlightEveryTabAndTheLastDecides)
{
    define({ .did = 1201, .kind = 7 });
    define({ .did = 1301, .kind = 2 });
    // 2 | 8 is 10. Both tabs light up, but the list, the category and the title follow the 8.
    auto drawer = openDrawer(2 | 8);
    EXPECT_TRUE(drawer->btnBuildingBase->isHighlighted());
    EXPECT_TRUE(drawer->btnWondersBase->isHighlighted());
    EXPECT_FALSE(drawer->btnArtifactBase->isHighlighted());
    // This is the kind of the listed definitions, not the tab's bit, although 2 is also the bit of
    // the other lit tab.
    EXPECT_EQ(drawer->currentCategory, 2);
    EXPECT_EQ(dids(*drawer), std::vector<int> { 1301 });
    EXPECT_EQ(drawer->title->text(), drawerText(8));
}

TEST_F(BuildingDrawer, ATabWithoutDefinitionsEmptiesTheStrip)
{
    define({ .did = 1201, .kind = 7 });
    auto drawer = openDrawer(2);
    ASSERT_EQ(drawer->tableView()->numberOfRowsInSection(0), 1);
    // Switches the tab within the call, with no cover and no delay, unlike tabTapped().
    drawer->setHighlight(16);
    layOut(*drawer);
    EXPECT_TRUE(drawer->pTiles().empty());
    EXPECT_EQ(drawer->tableView()->numberOfRowsInSection(0), 0);
    // The row count comes from the list, but the visible cells are views on the strip, so a tile
    // left over from the previous tab would be caught here.
    EXPECT_TRUE(drawer->tableView()->visibleCells().empty());
}

TEST_F(BuildingDrawer, ATabTapDefersBehindTheOverlayAndTellsEveryoneTheTab)
{
    define({ .did = 1101, .kind = 1 });
    define({ .did = 1001, .kind = 8 });
    int coordinatorTab = 0;
    for (bool tutorial : { false, true }) {
        SCOPED_TRACE(tutorial);
        drawerHost->tutorial = tutorial;
        // Opens on a tab that is not tapped below, so the first tap is a real change too.
        auto drawer = openDrawer(2);
        drawer->onTabChanged = [&](int tab) { coordinatorTab = tab; };
        // Starts at a row other than 0, so the 0 read after the first tap shows that a change of
        // tab forgets the old row.
        bottom()->lastRowVisitedAtBuildDrawer = 4;
        drawerHost->calls.clear();
        posted.clear();
        // Ends on tab 1, the artifact tab, and the title and positions checked after the loop
        // depend on that order.
        for (int tab : { 4, 1 }) {
            drawer->tabTapped(tab);
            EXPECT_TRUE(overlayWithTag(1235811));
            // While the cover is up the drawer still reports the old tab; the change comes after
            // the 0.1 s.
            EXPECT_NE(drawer->currentTab, tab);
            advance(0.1);
            EXPECT_FALSE(overlayWithTag(1235811));
            EXPECT_EQ(drawer->currentTab, tab);
            EXPECT_EQ(coordinatorTab, tab);
            EXPECT_EQ(bottom()->lastTabVisited, tab);
            EXPECT_EQ(bottom()->lastRowVisitedAtBuildDrawer, 0);
            EXPECT_EQ(drawerHost->calls.back(), "page " + drawer->title->text());
        }
        EXPECT_EQ(drawer->title->text(), drawerText(5));
        // The open tab stands 5 points higher than a closed one, 232 against 237, as y grows
        // downwards.
        EXPECT_DOUBLE_EQ(drawer->ArtifactBase->frame().origin.y, 232);
        EXPECT_DOUBLE_EQ(drawer->DecorationBase->frame().origin.y, 237);
        // Only the artifact tab, and only in the tutorial, moves the tutorial on.
        const std::size_t steps = std::count_if(posted.begin(), posted.end(), [](const Posted& p) {
            return p.name == "TutorialStepNotification" && p.info["TutorialStep"].asInt() == 20
                && p.info["StepMode"].asInt() == 1;
        });
        // The posted list covers both taps of this pass, so a count of 1 also shows that tab 4 did
        // not move the tutorial on.
        EXPECT_EQ(steps, tutorial ? 1u : 0u);
    }
}

TEST_F(BuildingDrawer, OffTheIPadTheStripAndItsTilesAreLarger)
{
    define({ .did = 1201, .kind = 7 });
    for (bool pad : { true, false }) {
        drawerHost->pad = pad;
        auto drawer = openDrawer(2);
        // The row height does not follow the factor of 1.2 used for the tile width and the strip
        // height below: 154 times 1.2 would be 184.8.
        EXPECT_DOUBLE_EQ(
            drawer->heightForRowAtIndexPath(*drawer->tableView(), IndexPath::forRow(0)), pad ? 154.0 : 302.4);
        // The tabs rest on the panel's top edge on every device, off the tiles.
        EXPECT_DOUBLE_EQ(drawer->BuildingBase->frame().origin.y, 232);
        auto tile = drawer->tileAtRow(0);
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(tile->view()->frame().size.width, pad ? 151 : 151 * 1.2, 0.01);
        // The face grows with what stands on it: its buy button lies inside it, where a touch
        // reaches it.
        const Rect face = tile->pTileFrontView->bounds();
        // Converted into the front view's coordinates, the same ones as its bounds, so the two
        // rectangles can be compared.
        const Rect buy
            = tile->fTileBuyButton->convertRectTo(tile->fTileBuyButton->bounds(), tile->pTileFrontView.get());
        EXPECT_TRUE(face.contains(buy.center())) << "the buy button lies outside its face";
        const Rect table = drawer->tableView()->frame();
        // Off the iPad the strip spans the screen and the tab's title stands below it.
        EXPECT_NEAR(table.size.width, pad ? 1024 : 1152, 0.01);
        EXPECT_NEAR(table.size.height, pad ? 250 : 250 * 1.2, 0.01);
        if (!pad && drawer->title) {
            EXPECT_GE(drawer->title->frame().minY(), table.maxY()) << "the title lies under the tiles";
        }
        // The drawer spans the screen: its edit button keeps to the right edge, where a finger on
        // the drawer reaches it.
        const double screen = pad ? 1024 : 1152;
        EXPECT_DOUBLE_EQ(drawer->view()->frame().size.width, screen);
        View* edit = drawer->view()->viewWithAccessibilityIdentifier("drawer.edit");
        ASSERT_NE(edit, nullptr);
        const Rect onDrawer = edit->convertRectTo(edit->bounds(), drawer->view().get());
        // The edit button ends 20 points short of the screen's edge: at 1004 on the iPad and at
        // 1132 off it.
        EXPECT_DOUBLE_EQ(onDrawer.origin.x + onDrawer.size.width, screen - 20);
        // Starts from the drawer's root view, so a parent too narrow for the button, or a view
        // lying over it, would make this fail.
        EXPECT_EQ(drawer->view()->hitTest(onDrawer.center()), edit);
    }
}

TEST_F(BuildingDrawer, BackSlidesAwayThenResetsTheModesAndRemembersThePlace)
{
    // Twelve definitions make rows 0 to 11, so both row 2 and row 9 used below exist.
    for (int did = 1201; did <= 1212; ++did)
        define({ .did = did, .kind = 7 });
    for (bool pad : { true, false }) {
        SCOPED_TRACE(pad);
        drawerHost->pad = pad;
        bottom()->lastRowVisitedAtBuildDrawer = 2;
        // The strong pointer ends with the inner block, so once the drawer has closed, expired()
        // tells whether anything still holds on to it.
        std::weak_ptr<BuildingDrawerController> weak;
        {
            auto drawer = openDrawer(2);
            weak = drawer;
        }
        bottom()->hideBottomHud();
        drawerHost->calls.clear();
        posted.clear();
        // Row 9 and tab 1 differ from what the drawer was opened with, so the 2 and 2 read at the
        // end must have been written back on closing.
        bottom()->lastRowVisitedAtBuildDrawer = 9;
        bottom()->lastTabVisited = 1;
        // The drawer is gone by the time this is compared, so it is kept as a bare address and not
        // read through.
        const void* sender = weak.lock().get();
        weak.lock()->buttonBackTapped();
        EXPECT_EQ(drawerHost->calls.front(), "sound ClosePopup");
        EXPECT_EQ(drawerHost->calls.size(), pad ? 1u : 2u);
        if (!pad) {
            EXPECT_EQ(drawerHost->calls.back(), "zoom 1.4");
        }
        // 0.29 s and then 0.02 s put the end of the slide between 0.29 and 0.31 s. Before that
        // nothing is posted and the drawer must still be alive.
        advance(0.29);
        EXPECT_TRUE(posted.empty());
        ASSERT_FALSE(weak.expired());
        advance(0.02);
        ASSERT_EQ(postedNames(), std::vector<std::string> { "resetModes" });
        EXPECT_EQ(posted[0].sender, sender);
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(bottom()->lastRowVisitedAtBuildDrawer, 2);
        EXPECT_EQ(bottom()->lastTabVisited, 2);
        EXPECT_FALSE(bottom()->view->isHidden());
        // Reads the last two calls, because the number before them depends on the device. The
        // release comes before the banner.
        EXPECT_EQ(std::vector<std::string>(drawerHost->calls.end() - 2, drawerHost->calls.end()),
            (std::vector<std::string> { "release", "banner shown" }));
    }
}

TEST_F(BuildingDrawer, EditLeavesAtOnceForTheEditModeAndRemembersThePlace)
{
    define({ .did = 1201, .kind = 7 });
    std::weak_ptr<BuildingDrawerController> weak;
    {
        auto drawer = openDrawer(2);
        weak = drawer;
    }
    // Hidden beforehand to tell the two ways out apart: back brings the bar up again, edit leaves
    // it hidden.
    bottom()->hideBottomHud();
    bottom()->lastTabVisited = 1;
    drawerHost->calls.clear();
    // The temporary from lock() keeps the drawer alive until the call returns. The clock is not
    // advanced afterwards, so the notification and the release have to happen within this
    // statement.
    weak.lock()->buttonEditTapped();
    EXPECT_EQ(postedNames(), std::vector<std::string> { "editModeInitiated" });
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(bottom()->lastTabVisited, 2);
    EXPECT_EQ(bottom()->lastRowVisitedAtBuildDrawer, 0);
    EXPECT_TRUE(bottom()->view->isHidden());
    // The whole list is compared, so a zoom or the closing sound that back plays would fail here.
    EXPECT_EQ(drawerHost->calls, (std::vector<std::string> { "sound ButtonClickYes", "release", "banner shown" }));
}

} // namespace tessaly::test
