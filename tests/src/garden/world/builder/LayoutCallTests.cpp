/*
 * Checks how the builder collects layout changes into a batch, sends them as one call and settles
 * them when the answer comes. Edits gather in the repositioned and removed lists;
 * callMuseumDecorate() sends and empties them, and the gateway holds the call until the test
 * answers it. A success makes the sent layouts the confirmed ones, while a failure returns pieces
 * to the last confirmed layout and rebuilds the garden. Several calls may wait at once, so a
 * failure must spare pieces that a later call still carries.
 */
#include "GardenFixture.h"
#include "foundation/StringUtils.h"
#include "garden/world/HOGMuseumDecorateDataAction.h"
#include "garden/world/MuseumResultUpdateVO.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

constexpr const char* kDecorate = "museum.decorate";

class LayoutCallTests : public GardenFixture {
protected:
    // Definitions come first, then the placed pieces, then the build, which needs both. The
    // layouts built here, lantern (1, 1) and pavilion (4, 4), are the confirmed ones that the
    // failure tests return to.
    LayoutCallTests()
    {
        define("1502", "4", 10, 10);
        define("1001", "8");
        define("1201", "7", 2, 2);
        lantern = piece(2, "1001", 1, 1);
        pavilion = piece(3, "1201", 4, 4);
        usePlaced({ piece(1, "1502", 0, 0), lantern, pavilion });
        build();
        delegate = std::make_shared<HeardDelegate>();
    }

    // Moves a placed piece as the edit mode does: the record, then the batch.
    void move(const std::shared_ptr<MuseumDecorationVO>& p, int x, int z, int rotation = 0)
    {
        // The record changes before it is handed over, as the batch refers to the record and not
        // to separate coordinates. Leaving out the rotation sets it to 0, so a plain move also
        // turns a flipped piece back. Nothing is sent yet.
        p->m_x = x;
        p->m_z = z;
        p->b_rotation = rotation;
        builder->handleRepositionObject(p);
    }

    // Goes through intValueOf because the encoded mdid may be a numeric string, while the tests
    // list plain numbers.
    static std::vector<int> mdids(const Value& list)
    {
        std::vector<int> out;
        for (const Value& item : list.items())
            out.push_back(intValueOf(item["mdid"]));
        return out;
    }

    std::shared_ptr<MuseumDecorationVO> lantern;
    std::shared_ptr<MuseumDecorationVO> pavilion;
    std::shared_ptr<HeardDelegate> delegate;
};

// The batch matches pieces by mdid, not by object: the copy is a different record with the same
// mdid 2. Its arrival drops the earlier lantern entry and appends the new one, so [lantern,
// pavilion] becomes [pavilion, copy]. Removing the lantern afterwards leaves its repositioned
// entry in place.
TEST_F(LayoutCallTests, OnePieceTwiceLeavesOneEntryTheLatestAtTheEnd)
{
    move(lantern, 2, 2);
    move(pavilion, 5, 5);
    auto again = std::make_shared<MuseumDecorationVO>(*lantern);
    again->m_x = 3;
    builder->handleRepositionObject(again);
    builder->handleRemoveObject(lantern);
    const auto& batch = builder->museumConfigUpdateVO();
    ASSERT_EQ(batch.repositioned.size(), 2u);
    EXPECT_EQ(batch.repositioned[0], pavilion);
    EXPECT_EQ(batch.repositioned[1], again);
    ASSERT_EQ(batch.removed.size(), 1u) << "the two lists are kept apart";
}

// Neither a call nor a running action may be left behind, so callers can ask for a send without
// first checking that something changed.
TEST_F(LayoutCallTests, AnEmptyBatchMakesNoCall)
{
    builder->callMuseumDecorate(delegate);
    EXPECT_EQ(heldCount(kDecorate), 0u);
    EXPECT_EQ(m_actions->runningCount(), 0u);
}

TEST_F(LayoutCallTests, TheCallCarriesTheBatchAsSentAndEmptiesIt)
{
    move(lantern, 2, 3, 1);
    builder->handleRemoveObject(pavilion);
    builder->callMuseumDecorate(delegate);
    auto call = heldCall(kDecorate);
    ASSERT_NE(call, nullptr);
    // The first argument is the player's id as set by the fixture; the lantern's definition
    // happens to have the same text.
    EXPECT_EQ(call->arguments().at(0), Value("1001"));
    EXPECT_TRUE(builder->museumConfigUpdateVO().isEmpty());

    // Later edits of the same pieces never reach the call already made.
    move(lantern, 7, 7, 0);
    pavilion->m_x = 9;
    // The batch is encoded here, after the later edits. Had the call kept the live records, it
    // would now read 7 for the lantern and 9 for the pavilion; 2 and 4 show that it carries copies
    // taken when it was made.
    const Value sent = sentBatch(call);
    EXPECT_EQ(sent.className(), "MuseumConfigUpdateVO");
    EXPECT_EQ(mdids(sent["repositioned"]), (std::vector<int> { 2 }));
    EXPECT_EQ(sent["repositioned"].at(0)["loc_x"], Value("2"));
    // The record's z travels under the name loc_y.
    EXPECT_EQ(sent["repositioned"].at(0)["loc_y"], Value("3"));
    EXPECT_EQ(sent["repositioned"].at(0)["b_rotation"], Value("1"));
    EXPECT_EQ(mdids(sent["removed"]), (std::vector<int> { 3 }));
    EXPECT_EQ(sent["removed"].at(0)["loc_x"], Value("4"));
}

TEST_F(LayoutCallTests, TheReplySetsReputationAndEnergyAndKeepsWhatItLacks)
{
    player()->setReputation(5);
    player()->setEnergy(7);
    player()->setMaxEnergy(20);
    struct Case {
        const char* name;
        Value record;
        int reputation;
        int energy;
        int maxEnergy;
    };
    // The cases run in order on the same player. The second answer has just an energy, given as a
    // string, so reputation 40 and maximum 30 must survive from the first.
    const Case cases[] = {
        { "typed record",
            PlayerFixture::typed("MuseumResultUpdateVO",
                { { "reputation", 40 }, { "energy", 9 }, { "max_energy", 30 },
                    { "time_elapsed_for_energy_regen", 12 } }),
            40, 9, 30 },
        { "generic record, energy only", Value::dictionary({ { "energy", "11" } }), 40, 11, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a fresh edit, because the call before it emptied the batch and an empty
        // batch sends nothing.
        move(lantern, 2, 2);
        builder->callMuseumDecorate(delegate);
        answer(heldCall(kDecorate), { { "dataVO", c.record } });
        EXPECT_EQ(player()->reputation(), c.reputation);
        EXPECT_EQ(player()->energy(), c.energy);
        EXPECT_EQ(player()->maxEnergy(), c.maxEnergy);
        ASSERT_FALSE(delegate->completed.empty());
        EXPECT_EQ(delegate->completed.back().first, IsoManager::kMuseumDecorateId);
    }
    // Set by the first answer and left alone by the second, which lacks the field.
    EXPECT_EQ(player()->energyElapsedTime(), 12);
}

TEST_F(LayoutCallTests, ASuccessConfirmsTheSentLayouts)
{
    move(lantern, 6, 6, 1);
    builder->handleRemoveObject(pavilion);
    builder->callMuseumDecorate(delegate);
    EXPECT_EQ(*builder->confirmedLayout(2), (IsoManager::Layout { true, 1, 1, 0 })) << "not before the answer";
    answer(heldCall(kDecorate), { { "dataVO", Value::dictionary() } });
    EXPECT_EQ(*builder->confirmedLayout(2), (IsoManager::Layout { true, 6, 6, 1 }));
    // A removed piece keeps a confirmed entry, marked as not placed. That entry is what a later
    // failure would return it to.
    EXPECT_FALSE(builder->confirmedLayout(3)->placed);
    EXPECT_EQ(builder->waitingLayoutCalls(), 0u);
}

TEST_F(LayoutCallTests, AFailedCallPutsItsPiecesBackToTheLastConfirmedLayout)
{
    // The pavilion goes to the inventory and the lantern moves; the server refuses.
    move(lantern, 6, 6, 1);
    // Repeats by hand what storing does: the model, the batch, then the building. The failure has
    // to reverse the model and the building alike.
    player()->moveToInventoryWithMdid(3);
    builder->handleRemoveObject(pavilion);
    world->removeBuilding(buildingOf(3)).reset();
    builder->callMuseumDecorate(delegate);
    // Cleared so that the first entry read below comes from the rebuild and not from the fixture's
    // own build.
    calls.log.clear();
    answerError(heldCall(kDecorate), 500, "notify");

    ASSERT_EQ(delegate->failed.size(), 1u);
    EXPECT_EQ(delegate->failed[0].first, IsoManager::kMuseumDecorateId);
    EXPECT_EQ(lantern->m_x, 1);
    EXPECT_EQ(lantern->m_z, 1);
    EXPECT_EQ(lantern->b_rotation, 0);
    EXPECT_TRUE(player()->getInventoryDataWithDid(Value("1201")).empty()) << "the pavilion is placed again";
    ASSERT_NE(buildingOf(3), nullptr) << "the garden is rebuilt";
    EXPECT_EQ(buildingOf(3)->gridX(), 4);
    EXPECT_EQ(buildingOf(2)->gridX(), 1);
    EXPECT_EQ(calls.log.front(), "reset") << "the rebuild returns to normal mode";
    EXPECT_FALSE(m_popups->popups().empty()) << "the gateway reports the error";
}

// A refused call stores the piece it took out of the inventory again, without the offered cell.
TEST_F(LayoutCallTests, AFailedPlacementOutOfTheInventoryLeavesThePieceStoredWithoutACell)
{
    player()->moveToInventoryWithMdid(2);
    builder->handleRemoveObject(lantern);
    world->removeBuilding(buildingOf(2)).reset();
    builder->callMuseumDecorate(delegate);
    // This success makes "stored" the confirmed layout of the lantern, so the failure further down
    // must return it to the inventory and not to its old cell (1, 1).
    answer(heldCall(kDecorate), { { "dataVO", Value::dictionary() } });
    ASSERT_EQ(player()->getInventoryDataWithDid(Value("1001")).size(), 1u);

    move(lantern, 7, 7);
    builder->callMuseumDecorate(delegate);
    answerError(heldCall(kDecorate), 500, "notify");

    ASSERT_EQ(player()->getInventoryDataWithDid(Value("1001")).size(), 1u) << "still stored";
    EXPECT_EQ(std::make_pair(lantern->m_x, lantern->m_z), std::make_pair(-1, -1));
    EXPECT_EQ(buildingOf(2), nullptr);
}

TEST_F(LayoutCallTests, AFailedCallLeavesAPieceThatALaterWaitingCallCarries)
{
    move(lantern, 6, 6);
    move(pavilion, 7, 2);
    builder->callMuseumDecorate(delegate);
    auto first = heldCall(kDecorate);
    // The first call emptied the batch, so the second carries the lantern alone. The lantern is
    // now in two waiting calls and the pavilion in one.
    move(lantern, 8, 8);
    builder->callMuseumDecorate(delegate);
    auto second = heldCall(kDecorate);
    ASSERT_NE(first, second);

    answerError(first, 500, "notify");
    EXPECT_EQ(lantern->m_x, 8) << "the later call will settle it";
    EXPECT_EQ(pavilion->m_x, 4) << "carried only by the failed call";
    answer(second, { { "dataVO", Value::dictionary() } });
    EXPECT_EQ(*builder->confirmedLayout(2), (IsoManager::Layout { true, 8, 8, 0 }));
}

} // namespace
} // namespace tessaly::test
