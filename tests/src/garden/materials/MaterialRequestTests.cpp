/*
 * Checks the material request popup from its first probe to the sent request. The first opening
 * sends a probe and waits under an overlay; the answer builds the two grids, and later openings
 * build at once from what was recorded. Taps then choose one material and some neighbours, the
 * send button issues the real request through the same kind of held call, and its answer marks
 * neighbours as used. Tests therefore depend on whether a probe was already answered, and several
 * loops carry state from one round to the next on purpose.
 */
#include "MaterialRequestFixture.h"

#include "shell/SharedNames.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

class MaterialRequest : public MaterialRequestFixture { };

TEST_F(MaterialRequest, TheFirstOpeningProbesUnderItsOverlayAndBuildsFromTheAnswer)
{
    auto popup = openRequest();
    ASSERT_NE(popup, nullptr);
    // Chosen while the grids do not exist yet: the popup has to keep the choice and apply it when
    // the answer builds them, which gives "1603*" below.
    popup->setPreSelectedGift(game()->getDecorationWithDid(1603));
    auto probe = sent();
    ASSERT_NE(probe, nullptr);
    // The probe is a request in form only: the first askable material, addressed to "0", the entry
    // that is no user.
    EXPECT_EQ(probe->actionParameter(),
        Value::dictionary({ { "materialGiftsVOArray", ids({ "1601" }) }, { "neighborIdsArray", ids({ "0" }) } }));
    EXPECT_EQ(popup->view()->frame(), (Rect { 0, 0, 1024, 768 }));
    View* overlay = popup->view()->viewWithTag(MaterialGiftPopup::kWaitingOverlayTag);
    ASSERT_NE(overlay, nullptr);
    // The overlay starts 50 below the top and fills the rest, 768 - 50 = 718, leaving the top
    // strip uncovered.
    EXPECT_EQ(overlay->frame(), (Rect { 0, 50, 1024, 718 }));
    EXPECT_EQ(popup->materialGiftsView, nullptr);
    EXPECT_EQ(popup->allNeighborsView, nullptr);
    EXPECT_FALSE(popup->sendGiftButton->isEnabled());

    probe->success(answer(ids({ "10003" })));
    ASSERT_NE(popup->materialGiftsView, nullptr);
    ASSERT_NE(popup->allNeighborsView, nullptr);
    EXPECT_FALSE(popup->hasWaitingOverlay());
    EXPECT_EQ(picked(*popup->materialGiftsView), (std::vector<std::string> { "1601", "1603*" }));
    // The manager records the answer's neighbours before the popup hears it: they are not offered.
    EXPECT_EQ(neighbours(*popup->allNeighborsView), (std::vector<std::string> { "10002", "10004" }));
    EXPECT_TRUE(MaterialManager::sharedInstance()->isNeighborlistForMaterialRequested());
    EXPECT_TRUE(opened.empty()); // the probe's answer confirms nothing

    // Later openings build at once from what was recorded, sending nothing.
    popup->backPressed();
    // Counting started calls before and after the reopening proves that nothing was sent, which
    // looking for a held call alone might not show.
    const std::size_t calls = HeldAction::started().size();
    auto again = openRequest();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(HeldAction::started().size(), calls);
    ASSERT_NE(again->allNeighborsView, nullptr);
    EXPECT_EQ(neighbours(*again->allNeighborsView), (std::vector<std::string> { "10002", "10004" }));
    // No star this time: the earlier choice of 1603 belonged to the closed popup and is not
    // remembered.
    EXPECT_EQ(picked(*again->materialGiftsView), (std::vector<std::string> { "1601", "1603" }));
    EXPECT_FALSE(again->hasWaitingOverlay());
}

TEST_F(MaterialRequest, AProbeWithoutMaterialsOrThatFailsLeavesWhatItShould)
{
    // No askable material: the fixed did, and an empty grid once answered.
    setRows({});
    // With no rows there is nothing askable, yet the probe still goes out, because the recorded
    // neighbours are needed either way.
    auto popup = openRequest();
    ASSERT_NE(sent(), nullptr);
    EXPECT_EQ(sent()->actionParameter()["materialGiftsVOArray"], ids({ "38826" }));
    // A failed probe: overlay gone, no grids; the next opening probes again.
    EXPECT_TRUE(sent()->fail(Value::dictionary()));
    EXPECT_FALSE(popup->hasWaitingOverlay());
    EXPECT_EQ(popup->materialGiftsView, nullptr);
    popup->backPressed();
    // A failure records nothing, so this opening has to send a new probe; had the failure counted
    // as an answer, sent() would be null here.
    auto again = openRequest();
    auto probe = sent();
    ASSERT_NE(probe, nullptr);
    probe->success(answer(Value::array()));
    ASSERT_NE(again->materialGiftsView, nullptr);
    EXPECT_TRUE(again->materialGiftsView->allGiftsArray().empty());
}

TEST_F(MaterialRequest, ATapPicksExactlyItsMaterialAndSendNeedsAMaterialAndANeighbour)
{
    auto popup = openAnswered();
    ASSERT_NE(popup->materialGiftsView, nullptr);
    auto& materials = *popup->materialGiftsView;
    auto& people = *popup->allNeighborsView;
    // The steps build on each other, so their order matters. Materials allow one pick, and tapping
    // the picked one again keeps it; neighbours toggle and are independent of each other. Send is
    // enabled only while both sides have a pick: unpicking 10002 disables it although timber stays
    // chosen.
    const struct {
        const char* name;
        BaseGridView* grid;
        int item;
        std::vector<std::string> materials, neighbours;
        bool sendEnabled;
    } steps[] = {
        { "a neighbour alone", &people, 0, { "1601", "1603" }, { "10002*", "10003", "10004" }, false },
        { "then glazed tiles", &materials, 1, { "1601", "1603*" }, { "10002*", "10003", "10004" }, true },
        { "glazed tiles again", &materials, 1, { "1601", "1603*" }, { "10002*", "10003", "10004" }, true },
        { "timber instead", &materials, 0, { "1601*", "1603" }, { "10002*", "10003", "10004" }, true },
        { "the neighbour unpicked", &people, 0, { "1601*", "1603" }, { "10002", "10003", "10004" }, false },
        { "another neighbour", &people, 2, { "1601*", "1603" }, { "10002", "10003", "10004*" }, true },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared per step, because a material tap plays exactly one sound and a neighbour tap
        // none.
        sounds.clear();
        tapTile(*s.grid, s.item);
        EXPECT_EQ(picked(materials), s.materials);
        EXPECT_EQ(neighbours(people), s.neighbours);
        EXPECT_EQ(popup->sendGiftButton->isEnabled(), s.sendEnabled);
        EXPECT_EQ(
            sounds, s.grid == &materials ? std::vector<std::string> { "ButtonClickYes" } : std::vector<std::string> {});
    }
}

TEST_F(MaterialRequest, SendingAsksThePickedAndTheAnswerUsesThem)
{
    auto popup = openAnswered();
    auto& materials = *popup->materialGiftsView;
    auto& people = *popup->allNeighborsView;
    // Both rounds use the same popup and the same picks: the failure must leave them intact, or
    // the second request could not carry the same ids. Only the success turns them into used ones
    // and clears the material.
    const struct {
        const char* name;
        bool succeed;
        Value payload;
        std::vector<std::string> neighboursAfter;
        std::vector<std::string> materialsAfter;
        bool confirmed;
    } cases[] = {
        { "a failure keeps the picks", false, Value(), { "10002*", "10003*", "10004" }, { "1601*", "1603" }, false },
        { "no payload: every picked one used", true, Value(), { "10002-", "10003-", "10004" }, { "1601", "1603" },
            true },
    };
    tapTile(people, 0);
    tapTile(people, 1);
    tapTile(materials, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.clear();
        opened.clear();
        // Holds in the second round only because the loop's end taps timber again.
        ASSERT_TRUE(popup->sendGiftButton->isEnabled());
        popup->sendGiftButton->sendActionsForControlEvents(ControlEventTouchUpInside);
        EXPECT_EQ(sounds, (std::vector<std::string> { "ButtonClickYes" }));
        auto request = sent();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->actionParameter(),
            Value::dictionary(
                { { "materialGiftsVOArray", ids({ "1601" }) }, { "neighborIdsArray", ids({ "10002", "10003" }) } }));
        // While the call is out the button is disabled and the overlay is up, so a second press
        // cannot send the same request twice.
        EXPECT_FALSE(popup->sendGiftButton->isEnabled());
        EXPECT_TRUE(popup->hasWaitingOverlay());
        if (c.succeed)
            request->success(Value::dictionary());
        else
            EXPECT_TRUE(request->fail(Value::dictionary()));
        EXPECT_FALSE(popup->hasWaitingOverlay());
        EXPECT_EQ(neighbours(people), c.neighboursAfter);
        EXPECT_EQ(picked(materials), c.materialsAfter);
        EXPECT_FALSE(popup->sendGiftButton->isEnabled()); // until the picks change
        if (c.confirmed) {
            // One popup for the whole send, with its title and description passed as text keys.
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0],
                std::string("GiftSentPopup ")
                    + Value::dictionary({ { "title", "giftSentPopupHeader" }, { "desc", "giftSentPopupDesc" } })
                          .describe());
        } else {
            EXPECT_TRUE(opened.empty());
        }
        // The failure's picks are sent again by the next round.
        if (!c.succeed)
            tapTile(materials, 0);
    }
    // An answer with a payload uses the neighbours it lists. The player closes the confirmation
    // first: the send that opened it holds its button while it is up.
    EXPECT_TRUE(popup->sendGiftButton->isHeldByWork());
    // The confirmation goes first, since the send button stays held while it is up and the press
    // below would not get through.
    m_views->closePopup(names::kGiftSentPopup);
    tapTile(people, 2);
    tapTile(materials, 1);
    popup->sendGiftButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_NE(sent(), nullptr);
    // 10009 is on no tile and changes nothing; 10004 is listed and becomes used, while 10002 and
    // 10003 keep their mark from the round before.
    sent()->success(answer(ids({ "10004", "10009" })));
    EXPECT_EQ(neighbours(people), (std::vector<std::string> { "10002-", "10003-", "10004-" }));
}

TEST_F(MaterialRequest, GridsFollowTheDeviceAndTheCrystalFollowsItsChapters)
{
    // The tiles leave room for the gaps: on the iPad 3 x 110 = 330 of 430 for materials and 5 x 64
    // = 320 of 430 for neighbours; on the phone 3 x 150 = 450 of 488 and 3 x 130 = 390 of 430.
    const struct {
        bool pad;
        int width, perRow, tileWidth, rowHeight;
        int neighbourPerRow, neighbourTile, neighbourWidth, neighbourRow;
    } devices[] = { { true, 430, 3, 110, 150, 5, 64, 430, 100 }, { false, 488, 3, 150, 200, 3, 130, 430, 156 } };
    for (const auto& d : devices) {
        SCOPED_TRACE(d.pad ? "iPad" : "phone");
        m_garden->materials().reset();
        // Set before opening, as the grids take their sizes from the device when they are built.
        ProgramSettings::setIsPadDevice(d.pad);
        auto popup = openAnswered();
        ASSERT_NE(popup->materialGiftsView, nullptr);
        auto& grid = *popup->materialGiftsView;
        EXPECT_EQ(grid.view()->frame(), (Rect { 0, 0, double(d.width), 550 }));
        // The neighbours' view is as wide as the materials' one, 488 on the phone, though its rows
        // there are 430.
        EXPECT_EQ(popup->allNeighborsView->view()->frame(), (Rect { 0, 0, double(d.width), 530 }));
        EXPECT_EQ(grid.numSubTilesPerRow(), d.perRow);
        EXPECT_EQ(grid.gridRowWidth(), d.width);
        EXPECT_EQ(grid.gridRowHeight(), d.rowHeight);
        // The expected gap comes from the grid's own gapFor, so this checks which numbers go into
        // it, not the formula.
        EXPECT_EQ(grid.gridGap(), BaseGridView::gapFor(d.perRow, d.tileWidth, d.width));
        auto& people = *popup->allNeighborsView;
        EXPECT_EQ(people.numSubTilesPerRow(), d.neighbourPerRow);
        EXPECT_EQ(people.gridRowWidth(), d.neighbourWidth);
        EXPECT_EQ(people.gridRowHeight(), d.neighbourRow);
        EXPECT_EQ(people.gridGap(), BaseGridView::gapFor(d.neighbourPerRow, d.neighbourTile, d.neighbourWidth));
        popup->backPressed();
    }

    // The time crystal handed over: the one picked record in front while its chapters run, left
    // out with nothing picked once they are over.
    ProgramSettings::setIsPadDevice(true);
    auto crystal = game()->getDecorationWithDid(1604);
    // 1603 is picked first in both rounds, so the crystal's effect shows: running, the star passes
    // from 1603 to 1604; over, 1603 loses its star and no record has one.
    const struct {
        bool running;
        std::vector<std::string> records;
    } chapters[] = { { true, { "1604*", "1603", "1601" } }, { false, { "1601", "1603" } } };
    for (const auto& c : chapters) {
        SCOPED_TRACE(c.running ? "chapters running" : "chapters over");
        crystalChapters(c.running);
        // Nothing is answered here: the grids exist right after opening because the device loop's
        // last probe was answered. Run on its own, this part would need openAnswered.
        auto popup = openRequest();
        popup->materialGiftsView->setSelectedGift(game()->getDecorationWithDid(1603));
        popup->materialGiftsView->setSelectedGift(crystal);
        EXPECT_EQ(picked(*popup->materialGiftsView), c.records);
        popup->backPressed();
    }
}

TEST_F(MaterialRequest, AskingFromARequirementTileSelectsItsMaterialBeforeAndAfterTheProbe)
{
    setHoldings({});
    auto upgrade = open();
    ASSERT_NE(upgrade, nullptr);
    std::shared_ptr<UpgradeRequirementTile> glazed;
    for (const auto& tile : upgrade->tilesArray)
        if (tile->m_requirement->material == "1603")
            glazed = tile;
    ASSERT_NE(glazed, nullptr);
    // The unprobed round has to come first: its answer is what lets the second opening build at
    // once.
    for (bool probed : { false, true }) {
        SCOPED_TRACE(probed ? "after the probe" : "before the probe");
        glazed->askFriendsButtonPressed();
        auto popup = request();
        ASSERT_NE(popup, nullptr);
        if (!probed)
            sent()->success(answer(Value::array()));
        ASSERT_NE(popup->materialGiftsView, nullptr);
        // The star in the second round comes from the tile's new request, not from memory, since a
        // plain reopening selects nothing.
        EXPECT_EQ(picked(*popup->materialGiftsView), (std::vector<std::string> { "1601", "1603*" }));
        popup->backPressed();
    }
}

} // namespace
} // namespace tessaly::test
