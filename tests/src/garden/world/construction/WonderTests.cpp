/*
 * Checks how wonders show their stage, change art when finished, and handle an instant finish paid
 * for with real cash. Wonders are created in the fixture's world from a definition and a placed
 * record, and the tests read the result back through the controller, its view and that record. The
 * instant finish tests hold the outgoing command, answer it by hand and then compare the player's
 * data. The last test needs no world and only decodes a stage record.
 */
#include "ConstructionFixture.h"
#include "garden/world/InstantFinishWonderAction.h"
#include "garden/world/WonderGamePlayController.h"
#include "garden/world/WonderStageVO.h"
#include "isoEngine/building/BuildingView.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class WonderTests : public ConstructionFixture {
protected:
    std::shared_ptr<DecorationVO> wonder(const std::string& did, Value stages)
    {
        auto d = building(did, "2");
        d->image_path = "wonder_" + did;
        d->wonder_stages = std::move(stages);
        return d;
    }

    // The stage is written to the record before createBuilding, so the controller starts out from
    // it. The definition must have a did, as it is dereferenced here.
    std::shared_ptr<WonderGamePlayController> placeWonder(const std::shared_ptr<DecorationVO>& d, int mdid, int stage)
    {
        auto record = piece(mdid, *d->did, 1, 1);
        record->cur_stage = stage;
        auto controller = std::make_shared<WonderGamePlayController>(hostPtr);
        world->createBuilding(d, record, controller, BuildingController::kTypeWonder);
        placed.push_back(record);
        // Hands over the whole list, so a second wonder in one test joins the first instead of
        // replacing it.
        usePlaced(placed);
        return controller;
    }

    static Value stage(const char* wsid, const char* friends)
    {
        return Value::dictionary({ { "wsid", wsid }, { "req_friends", friends } });
    }

    // Records in order of placing; back() is the wonder placed last.
    UserModel::DecorationList placed;
};

TEST_F(WonderTests, ItShowsItsStageAndNeverChangesWithTime)
{
    const struct {
        int stage;
        int state;
    } cases[] = { { 0, 0 }, { 1, 1 } };
    // Gives each case its own record and definition: 50 makes did 1350, 51 makes 1351.
    int mdid = 50;
    for (const auto& c : cases) {
        auto controller
            = placeWonder(wonder(std::to_string(1300 + mdid), Value::array({ stage("7", "3") })), mdid, c.stage);
        BuildingView* view = controller->buildingController()->getView();
        EXPECT_EQ(view->currentState(), c.state) << c.stage;
        EXPECT_EQ(controller->activeState(), c.state);
        // The clock moves far past the creation time before the tick, so a state driven by time
        // would have had its chance to change.
        setServerTime(kCreated + 1000000);
        controller->tick();
        EXPECT_EQ(view->currentState(), c.state) << "no countdown";
        EXPECT_EQ(controller->activeState(), c.state);
        ++mdid;
    }
}

TEST_F(WonderTests, AFullyUpgradedWonderShowsItsUpgradedArtAndFinishingSwitchesTheArt)
{
    // The definition lists one stage, but is upgradable to 2 and the record stands at 2, which
    // selects the art with the _upgraded suffix.
    auto d = wonder("1301", Value::array({ stage("7", "3") }));
    d->is_upgradable = "2";
    auto upgraded = placeWonder(d, 50, 2);
    // Read from the controller and not from d, since the controller's definition is the one that
    // carries the art shown.
    auto shown = std::dynamic_pointer_cast<DecorationVO>(upgraded->buildingController()->staticData());
    EXPECT_EQ(shown->image_path, std::optional<std::string>("wonder_1301_upgraded"));

    auto open = placeWonder(wonder("1302", Value::array({ stage("8", "3") })), 51, 0);
    // Setting the state by hand must reach three places: the controller's active state, the view,
    // and the stage in the placed record.
    open->setStateOfBuilding(1);
    EXPECT_EQ(open->activeState(), IEditGamePlay::kFinished);
    EXPECT_EQ(open->buildingController()->getView()->currentState(), 1);
    EXPECT_EQ(placed.back()->cur_stage, 1);
}

TEST_F(WonderTests, TheInstantFinishReplyUpdatesThePlacedRecordInPlace)
{
    auto d = wonder("1301", Value::array({ stage("7", "3") }));
    placeWonder(d, 50, 0);
    player()->setRealCash(10);
    auto delegate = std::make_shared<HeardDelegate>();
    // The command carries the mdid and the wsid taken from the stage, here 50 and 7, both as text.
    m_actions->execute<InstantFinishWonderAction>(1005, delegate, { .mdid = "50", .stage = d->wonder_stages.at(0) });
    auto call = heldCall(InstantFinishWonderAction::kCommand);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->arguments(), Value::array({ Value("50"), Value("7") }));
    // The reply mixes numbers and text, as with to_stage 1 and cur_stage "1"; real_cash is the new
    // balance, so 10 becomes 8.
    answer(call,
        { { "dataVO",
            typed("UpgradeVO",
                { { "to_stage", 1 }, { "real_cash", "8" },
                    { "md_vo",
                        typed("MuseumDecorationVO",
                            { { "mdid", 50 }, { "did", "1301" }, { "cur_stage", "1" } }) } }) } });
    ASSERT_TRUE(player()->museumDecorations().has_value());
    // Counts the matches, because appending the replied record instead of updating the old one
    // would give 2.
    int records = 0;
    for (const auto& p : *player()->museumDecorations())
        records += p->mdid == 50 ? 1 : 0;
    EXPECT_EQ(records, 1) << "one record for the wonder";
    EXPECT_EQ(placed.back()->cur_stage, 1) << "the record the world holds took the stage";
    EXPECT_EQ(player()->realCash(), 8);
}

TEST_F(WonderTests, AWonderWithoutAStageSendsNoInstantFinish)
{
    auto d = wonder("1303", Value::array());
    placeWonder(d, 52, 0);
    auto delegate = std::make_shared<HeardDelegate>(true);
    // A null stage has no wsid to send, so the action must fail through the delegate without
    // issuing a command.
    m_actions->execute<InstantFinishWonderAction>(1005, delegate, { .mdid = "52", .stage = Value() });
    EXPECT_EQ(heldCount(InstantFinishWonderAction::kCommand), 0u);
    EXPECT_EQ(delegate->failed.size(), 1u) << "the caller hears that nothing went out";
}

TEST(WonderStageRecordTests, EveryFieldIsText)
{
    // The wsid and req_friends go in as numbers and must come out as text, 7 as "7"; a key that
    // was not sent, viral_desc, stays without a value.
    Value sent = Value::object(
        "WonderStageVO", Dictionary { { "wsid", 7 }, { "did", "1301" }, { "name", "wall" }, { "req_friends", 3 } });
    WonderStageVO stage { KeyedDecoder(sent) };
    EXPECT_EQ(stage.wsid, std::optional<std::string>("7"));
    EXPECT_EQ(stage.req_friends, std::optional<std::string>("3"));
    EXPECT_EQ(stage.name, std::optional<std::string>("wall"));
    EXPECT_FALSE(stage.viral_desc.has_value());
}

} // namespace
} // namespace tessaly::test
