/*
 * Takes a building's construction controller through its life. Placed unfinished, it waits in the
 * game-play queue; a tick past the finish time puts the tap-to-finish view on the layer; the tap
 * leaves the queue and sends a call that the test holds; the answer sets the stage and the
 * player's totals, or a failure returns the building to the queue. Tests set the clock and then
 * tick, as the state doesn't move in between. Several run many cases in one world, so they use new
 * ids, clear the logs or remove the buildings between cases.
 */
#include "ConstructionFixture.h"
#include "foundation/StringUtils.h"
#include "garden/world/TapToFinish.h"
#include "garden/world/UpgradeVO.h"
#include "isoEngine/building/BuildingView.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using Controller = BuildingGamePlayController;

class ConstructionTests : public ConstructionFixture { };

// One piece as it is placed and whether it should count as built from the start. The gold price is
// optional so that a missing price can be told from "0".
struct InitialCase {
    const char* name;
    const char* kind;
    std::optional<std::string> gold;
    int stage;
    bool built;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InitialCase; without it a failure would print the parameter's raw bytes.
void PrintTo(const InitialCase& c, std::ostream* os)
{
    *os << c.name;
}

class InitialStateTests : public ConstructionFixture, public ::testing::WithParamInterface<InitialCase> { };

TEST_P(InitialStateTests, BuiltAtOnceOrUnderConstruction)
{
    const InitialCase& c = GetParam();
    auto controller = place(building("1201", c.kind, c.gold), 7, c.stage);
    // The three signs of a built piece have to agree: the controller's state, its absence from the
    // queue and the view's state, 1 for built and 0 for not.
    EXPECT_EQ(controller->activeState(), c.built ? IEditGamePlay::kFinished : IEditGamePlay::kUnderConstruction);
    EXPECT_EQ(inQueue(controller), !c.built) << "a built piece leaves the game-play loop";
    EXPECT_EQ(controller->buildingController()->getView()->currentState(), c.built ? 1 : 0);
    if (!c.built) {
        EXPECT_DOUBLE_EQ(controller->timeRemain(), kBuildTime);
    }
}

// Each of the first four rows differs from the free building in one respect that is enough to
// count as built: its kind, a gold price above 0 or a stage above 0. The names become part of the
// test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(Pieces, InitialStateTests,
    ::testing::Values(InitialCase { "Path", "6", "0", 0, true }, InitialCase { "KindEight", "8", "0", 0, true },
        InitialCase { "BoughtWithGold", "7", "5", 0, true }, InitialCase { "StageAboveZero", "7", "0", 1, true },
        InitialCase { "FreeBuilding", "7", "0", 0, false },
        InitialCase { "MissingGoldPriceReadsZero", "7", std::nullopt, 0, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConstructionTests, ATimeCrystalBuildingHasNoCountdownAndShowsItsTooltipOnce)
{
    // Both are needed for this case: the chapters switched on in the host and the mark on the
    // definition.
    host.crystalChapters = true;
    auto d = building("1201");
    d->m_isCrystalBuilding = true;
    auto controller = place(d);
    EXPECT_EQ(controller->timeRemain(), 0);
    // Far past an ordinary finish at 1060, so a normal building would show its tap-to-finish at
    // this tick.
    setServerTime(kCreated + kBuildTime + 100);
    controller->tick();
    EXPECT_FALSE(inQueue(controller));
    // Counted over placing and ticking together, so a tooltip shown at both moments would fail
    // here.
    EXPECT_EQ(host.count("crystalTooltip"), 1);
    EXPECT_FALSE(tapShown(*controller));
}

TEST_F(ConstructionTests, AFullyUpgradedBuildingShowsItsUpgradedArt)
{
    auto d = building("1201");
    // Stage 3 of 3 makes the piece fully upgraded; the "_upgraded" suffix is then added to both
    // the folder and the file name of its art.
    d->is_upgradable = "3";
    d->image_path = "pavilion";
    auto controller = place(d, 7, 3);
    auto shown = std::dynamic_pointer_cast<DecorationVO>(controller->buildingController()->staticData());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_asset_url, "img/buildings/pavilion_upgraded/pavilion_upgraded.bld");
    EXPECT_EQ(controller->activeState(), IEditGamePlay::kFinished);
}

TEST_F(ConstructionTests, TheFinishTimeItselfIsNotDueOneSecondLaterIs)
{
    auto controller = place(building("1201"));
    // The remaining time is creation plus build time minus now: 1010 leaves 50, 1060 leaves 0 and
    // 1061 leaves -1. Due means below 0, not equal to it.
    const struct {
        std::int64_t now;
        bool due;
        double remain;
    } steps[] = { { kCreated + 10, false, kBuildTime - 10 }, { kCreated + kBuildTime, false, 0 },
        { kCreated + kBuildTime + 1, true, -1 } };
    for (const auto& step : steps) {
        setServerTime(step.now);
        controller->tick();
        EXPECT_EQ(tapShown(*controller), step.due) << step.now;
        EXPECT_EQ(controller->isTapToFinishVisible(), step.due) << step.now;
        EXPECT_DOUBLE_EQ(controller->timeRemain(), step.remain) << step.now;
    }
    EXPECT_TRUE(inQueue(controller)) << "it stays on the loop to follow the building";
    EXPECT_EQ(controller->tapToFinishPopup()->view()->superview(), host.layer.get());
    EXPECT_EQ(host.count("hideEditPopover"), 1) << "the edit popover over it hides when it falls due";
}

// A tick keeps what it read of the building and the game: a replaced definition, a stage set from
// outside and another registry's clock still show at the next tick.
TEST_F(ConstructionTests, ATickFollowsAReplacedDefinitionAStageSetElsewhereAndAnotherClock)
{
    auto controller = place(building("1201"));
    setServerTime(kCreated + 10);
    controller->tick();
    EXPECT_DOUBLE_EQ(controller->timeRemain(), kBuildTime - 10);

    auto longer = building("1202");
    // The build now ends at 1120, so at 1061 there are 59 seconds left, where the first definition
    // would have been due.
    longer->build_time = std::to_string(2 * kBuildTime);
    controller->buildingController()->setStaticData(longer);
    setServerTime(kCreated + kBuildTime + 1);
    controller->tick();
    EXPECT_FALSE(tapShown(*controller)) << "the replaced definition's longer build";
    EXPECT_DOUBLE_EQ(controller->timeRemain(), kBuildTime - 1);

    auto record = controller->record();
    record->cur_stage = 1; // finished elsewhere (edit mode's confirmation)
    // At 1121 the longer build is overdue by a second as well, so the stage alone keeps the
    // tap-to-finish away.
    setServerTime(kCreated + 2 * kBuildTime + 1);
    controller->tick();
    EXPECT_FALSE(tapShown(*controller)) << "a finished stage is never due";
    // Unfinished again, so the last check can see the building fall due.
    record->cur_stage = 0;

    // The session's registry replaced, then a session of its own inside: each clock is read.
    auto models = [](std::int64_t now) {
        // Each registry gets a game model with a clock of its own; the models have to be
        // registered before the game model can be fetched.
        auto registry = std::make_shared<ModelManager>();
        registerServerModels(*registry);
        registry->getModelAs<GameModel>(GameModel::kClassName)->m_currentServerTime = now;
        return registry;
    };
    const auto ours = m_models;
    // The fixture's own clock still stands at 1121. A remaining time of 100 can come only from the
    // new registry's 1020.
    m_serverSession->objects().models = models(kCreated + 20);
    controller->tick();
    EXPECT_DOUBLE_EQ(controller->timeRemain(), 2 * kBuildTime - 20);
    {
        // Nothing refers to this session by name: constructing it is enough to make the tick read
        // its clock at 1030, which leaves 90 seconds, and the end of the block undoes that.
        ServerSession inner(ServerSession::Parts { .models = models(kCreated + 30) });
        controller->tick();
        EXPECT_DOUBLE_EQ(controller->timeRemain(), 2 * kBuildTime - 30);
    }
    m_serverSession->objects().models = ours;
    controller->tick();
    EXPECT_TRUE(tapShown(*controller)) << "back on the game's own clock, past the finish";
    EXPECT_DOUBLE_EQ(controller->timeRemain(), -1);
}

TEST_F(ConstructionTests, OnlyTheTutorialsBuildingInTutorialModeIsHandedToTheTutorialWhenDue)
{
    // The hand-over needs both the tutorial's building name and tutorial mode; the second and
    // third rows each lack one of them.
    const struct {
        const char* name;
        bool tutorialMode;
        bool handed;
    } cases[] = { { names::kTutorialBuilding, true, true }, { names::kTutorialBuilding, false, false },
        { "piece_1201", true, false } };
    int mdid = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.tutorialMode ? " in the tutorial" : " outside it"));
        host.log.clear();
        // These pointers belong to the previous case's view, which must not be compared with the
        // next one.
        host.dueViews.clear();
        host.tutorialMode = c.tutorialMode;
        auto d = building("1201");
        d->name = c.name;
        setServerTime(kCreated);
        auto controller = place(d, ++mdid);
        // At 1059 one second is left, so a hand-over here would be too early.
        setServerTime(kCreated + kBuildTime - 1);
        controller->tick();
        EXPECT_EQ(host.count("tutorialBuildingDue"), 0) << "not before it is due";
        setServerTime(kCreated + kBuildTime + 1);
        controller->tick();
        EXPECT_TRUE(tapShown(*controller)) << "the tap-to-finish shows either way";
        EXPECT_EQ(host.count("tutorialBuildingDue"), c.handed ? 1 : 0);
        EXPECT_EQ(inQueue(controller), !c.handed) << "the tutorial's building waits off the loop";
        if (c.handed) {
            ASSERT_EQ(host.dueViews.size(), 1u);
            EXPECT_EQ(host.dueViews[0], controller->tapToFinishPopup()->view().get());
        }
        EXPECT_EQ(host.count("hideEditPopover"), 1);
        world->removeAllBuilding();
    }
}

TEST_F(ConstructionTests, AnOpenDrawerHoldsTheTapToFinishUntilItCloses)
{
    auto controller = place(building("1201"));
    // Overdue by 5 seconds, so the open drawer is the one thing that holds the view back. The
    // building isn't dropped: the next tick after closing shows it.
    setServerTime(kCreated + kBuildTime + 5);
    hog.drawer = true;
    controller->tick();
    EXPECT_FALSE(tapShown(*controller));
    hog.drawer = false;
    controller->tick();
    EXPECT_TRUE(tapShown(*controller));
}

TEST_F(ConstructionTests, ANeighboursGardenTakesItOffTheLoopWithoutATapToFinish)
{
    for (int ownership : { IConstructionHost::kNeighbourGarden, IConstructionHost::kSwitchingGarden }) {
        // Placed in the player's own garden first, so that the building really is in the queue
        // before the garden changes hands.
        host.ownership = IConstructionHost::kOwnGarden;
        auto controller = place(building("1201"), 7 + ownership);
        ASSERT_TRUE(inQueue(controller));
        host.ownership = ownership;
        setServerTime(kCreated + kBuildTime + 5);
        controller->tick();
        EXPECT_FALSE(inQueue(controller)) << ownership;
        EXPECT_FALSE(tapShown(*controller)) << ownership;
    }
}

TEST_F(ConstructionTests, TheTapAsksToFinishWithSoundAwardAndALockedLayer)
{
    const struct {
        const char* reputation;
        bool award;
    } cases[] = { { "50", true }, { "0", false } };
    int mdid = 7;
    for (const auto& c : cases) {
        host.log.clear();
        layerPosts.clear();
        auto controller = place(building("1201", "7", "0", c.reputation), mdid);
        auto call = tapToFinish(controller);
        ASSERT_NE(call, nullptr);
        // The call carries a list with the building's id as text, and false because this finish
        // was not bought.
        EXPECT_EQ(call->arguments(), Value::array({ Value::array({ Value(std::to_string(mdid)) }), Value(false) }));
        EXPECT_EQ(host.count("sound FinishBuilding"), 1);
        EXPECT_EQ(host.count("award 1,2 +50 1 5"), c.award ? 1 : 0) << c.reputation;
        EXPECT_FALSE(tapShown(*controller));
        EXPECT_FALSE(controller->isTapToFinishVisible());
        EXPECT_FALSE(inQueue(controller));
        // The layer is locked when the call goes out and stays so until the answer, which posts
        // the unlocking once.
        EXPECT_EQ(posts(ViewManager::kInactivateIsoLayer), 1);
        EXPECT_EQ(posts(ViewManager::kActivateIsoLayer), 0) << "not before the answer";

        // The totals in the reply are new values for the player, not gains to add: reputation
        // becomes 80 and gold 9, though they arrive as text.
        answer(call,
            { { "dataVO", typed("UpgradeVO", { { "to_stage", 1 }, { "reputation", "80" }, { "real_cash", "9" } }) } });
        EXPECT_EQ(posts(ViewManager::kActivateIsoLayer), 1);
        EXPECT_EQ(controller->record()->cur_stage, 1);
        EXPECT_EQ(controller->activeState(), IEditGamePlay::kFinished);
        EXPECT_EQ(controller->buildingController()->getView()->currentState(), 1);
        EXPECT_EQ(host.count("reputationGain"), 1);
        EXPECT_EQ(player()->reputation(), 80);
        EXPECT_EQ(player()->realCash(), 9);
        // The finished building stays in the world, so the next one needs an id of its own.
        ++mdid;
    }
}

// In the tutorial the tap on any tap-to-finish cleans up its step 25 once, after asking to finish,
// resets the garden's modes and brings the bottom bar back; outside it none of that happens.
TEST_F(ConstructionTests, TheTapCleansUpTheTutorialsStepInTutorialModeOnly)
{
    int mdid = 30;
    for (const bool tutorialMode : { true, false }) {
        SCOPED_TRACE(tutorialMode ? "in the tutorial" : "outside it");
        host.tutorialMode = tutorialMode;
        host.log.clear();
        std::vector<Value> heard;
        bool finishAskedFirst = false;
        int resets = 0;
        auto token = center.observe(names::kTutorialStepNotification, nullptr, [&](const Notification& n) {
            // A deep copy keeps the content as it was when the notification was sent.
            heard.push_back(n.userInfo.deepCopy());
            // Looked up while the notification is being delivered: a held call at that moment
            // proves that the request went out before the clean-up.
            finishAskedFirst = heldCall(MuseumUpgradeDecoration::kCommand) != nullptr;
        });
        auto resetToken = center.observe(names::kResetModes, nullptr, [&](const Notification&) { ++resets; });
        auto d = building("1201");
        // A name other than the tutorial building's, since the clean-up depends on the mode and
        // not on which building is tapped.
        d->name = "piece_1201";
        auto call = tapToFinish(place(d, ++mdid));
        ASSERT_NE(call, nullptr);
        if (tutorialMode) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0],
                Value::dictionary({ { "TutorialStep", Value::integer(25) }, { "StepMode", Value::integer(1) } }));
            EXPECT_TRUE(finishAskedFirst);
        } else {
            EXPECT_TRUE(heard.empty());
        }
        EXPECT_EQ(resets, tutorialMode ? 1 : 0);
        EXPECT_EQ(host.count("showBottomHud"), tutorialMode ? 1 : 0);
        // Answered before the next case, which would otherwise find this call still held when it
        // looks for its own.
        answer(call, { { "dataVO", typed("UpgradeVO", { { "to_stage", 1 } }) } });
        world->removeAllBuilding();
    }
}

TEST_F(ConstructionTests, AFailedFinishPutsTheTapToFinishBackAtTheNextTick)
{
    auto controller = place(building("1201"));
    auto call = tapToFinish(controller);
    ASSERT_NE(call, nullptr);
    answerError(call, 500, "notify");
    // A failure has to unlock the layer too, or the garden would stay locked after the tap.
    EXPECT_EQ(posts(ViewManager::kActivateIsoLayer), 1);
    EXPECT_EQ(controller->activeState(), IEditGamePlay::kUnderConstruction);
    EXPECT_EQ(controller->buildingController()->getView()->currentState(), 0);
    EXPECT_TRUE(inQueue(controller));
    // The clock hasn't moved since the tap, so the building is still overdue and one tick is
    // enough to offer the tap again.
    controller->tick();
    EXPECT_TRUE(tapShown(*controller)) << "the player can try again";
    EXPECT_TRUE(m_popups->popups().empty()) << "the failure is claimed: no error popup";
}

TEST_F(ConstructionTests, TheFinishSwitchSendsABoughtFinishOnlyInDeveloperBuilds)
{
    for (const char* kind : { "7", "1" }) {
        for (bool developer : { true, false }) {
            const int mdid = developer ? 20 : 21;
            auto controller = place(building(kind == std::string("7") ? "1201" : "1202", kind), mdid, 0, developer);
            // The clock still stands at the creation time, so the building is not due and a call
            // can come only from this switch.
            game()->finishConstructionCheat = true;
            // Calls from earlier rounds are still held, so the check is for one more than before
            // rather than for a fixed number.
            const std::size_t before = heldCount(MuseumUpgradeDecoration::kCommand);
            controller->tick();
            EXPECT_EQ(heldCount(MuseumUpgradeDecoration::kCommand), before + (developer ? 1 : 0))
                << kind << " developer " << developer;
            if (developer) {
                auto call = heldCall(MuseumUpgradeDecoration::kCommand);
                // True marks the finish as bought, unlike the false that a player's tap sends.
                EXPECT_EQ(call->arguments().at(1), Value(true));
                EXPECT_FALSE(inQueue(controller));
            }
            // The switch belongs to the shared game model and would carry over into the next
            // round.
            game()->finishConstructionCheat = false;
            world->removeAllBuilding();
        }
    }
}

TEST_F(ConstructionTests, AReplyWithoutATotalLeavesItAPresentZeroIsApplied)
{
    player()->setRealCash(25);
    player()->setReputation(40);
    player()->setMaxEnergy(30);
    auto first = place(building("1201"), 7);
    // The reply has a stage and max energy but neither gold nor reputation: the first two are
    // applied, while 25 gold and 40 reputation stay.
    answer(tapToFinish(first), { { "dataVO", typed("UpgradeVO", { { "to_stage", 1 }, { "max_energy", "35" } }) } });
    EXPECT_EQ(player()->realCash(), 25) << "missing gold is not 0 gold";
    EXPECT_EQ(player()->reputation(), 40);
    EXPECT_EQ(player()->maxEnergy(), 35);
    auto second = place(building("1201"), 8);
    // Here the gold is present with the value "0", so the player's 25 become 0.
    answer(tapToFinish(second), { { "dataVO", typed("UpgradeVO", { { "to_stage", 1 }, { "real_cash", "0" } }) } });
    EXPECT_EQ(player()->realCash(), 0);
}

TEST_F(ConstructionTests, ARemovedBuildingTakesItsTapToFinishAlong)
{
    auto controller = place(building("1201"));
    setServerTime(kCreated + kBuildTime + 1);
    controller->tick();
    ASSERT_TRUE(tapShown(*controller));
    // Removing the building takes the view off the layer and clears the controller's link to it,
    // though the test's pointer keeps the controller itself alive.
    world->removeAllBuilding();
    EXPECT_FALSE(tapShown(*controller));
    EXPECT_EQ(controller->buildingController(), nullptr);
    controller->tick(); // reads nothing of the removed building
    EXPECT_FALSE(tapShown(*controller));
}

TEST_F(ConstructionTests, TheUpgradeTooltipOnlyInEditModeForAnUpgradableFinishedBuilding)
{
    // The first row shows the tooltip and each later row changes one thing: already at stage 3 of
    // 3, a top stage of 1 already reached, normal mode, upgrades switched off, or stage 0, which
    // is still under construction.
    const struct {
        const char* upgradable;
        int stage;
        int mode;
        bool enabled;
        bool shown;
    } cases[] = {
        { "3", 1, IModeManager::kModeEdit, true, true },
        { "3", 3, IModeManager::kModeEdit, true, false },
        { "1", 1, IModeManager::kModeEdit, true, false },
        { "3", 1, IModeManager::kModeNormal, true, false },
        { "3", 1, IModeManager::kModeEdit, false, false },
        { "3", 0, IModeManager::kModeEdit, true, false },
    };
    int mdid = 30;
    for (const auto& c : cases) {
        auto d = building("1201");
        d->is_upgradable = c.upgradable;
        auto controller = place(d, mdid++, c.stage);
        modes.mode = c.mode;
        host.upgrades = c.enabled;
        // Cleared after placing, so just the entries of the adjustment below are counted.
        host.log.clear();
        controller->adjustBuildingUpgradeTooltip();
        EXPECT_EQ(host.count("upgradeTooltip"), c.shown ? 1 : 0) << c.upgradable << " " << c.stage << " " << c.mode;
        EXPECT_EQ(controller->hasUpgradeTooltip(), c.shown);
    }
}

TEST(UpgradeRecordTests, MissingTotalsStayUnset)
{
    auto registry = sharedRecordRegistry();
    registry->add<UpgradeVO>(UpgradeVO::kClassName);
    // The types are mixed on purpose: the stage arrives as text and is read as the number 2, while
    // the gold arrives as the number 0 and is kept as the text "0".
    Value sent = Value::object("UpgradeVO", Dictionary { { "to_stage", "2" }, { "real_cash", 0 } });
    UpgradeVO record { KeyedDecoder(sent) };
    EXPECT_EQ(record.toStage, 2);
    EXPECT_EQ(record.realCash, std::optional<std::string>("0"));
    // An unset optional, unlike an empty or zero value, is what lets a missing total leave the
    // player's own untouched.
    EXPECT_FALSE(record.reputation.has_value());
    EXPECT_EQ(record.museumDecoration, nullptr);
}

} // namespace
} // namespace tessaly::test
