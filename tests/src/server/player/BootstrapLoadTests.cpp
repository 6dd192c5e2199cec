#include "server/boot/HOGLoadBootstrapDataAction.h"
#include "server/player/UserInfoAction.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "src/server/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Notes what the player model held when the top bar was asked to show the reputation.
class ReputationWitness : public RecordingGameScreens {
public:
    // The base call comes first so that the inherited count of updates still goes up; the snapshot
    // is then taken from the live player at that very moment. A later call would overwrite the
    // snapshot, which is why the test also checks that there was exactly one.
    void updateReputation() override
    {
        RecordingGameScreens::updateReputation();
        auto player = ModelManager::getModelManagerInstance()->getModelAs<UserModel>(UserModel::kClassName);
        reputationSeen = player->reputation();
        placedSeen = player->museumDecorations().has_value();
    }
    // Both start at the opposite of what the test expects (30 and false), so a load that never
    // refreshes the display cannot pass by accident.
    std::int32_t reputationSeen = -1;
    bool placedSeen = true;
};

class BootstrapLoadTests : public PlayerFixture {
protected:
    // The base constructor has already installed its services, so this only swaps the screens.
    // From here on the fixture's m_screens is no longer the object the session's services point
    // to; tests of this class have to ask m_witness.
    BootstrapLoadTests()
    {
        m_witness = std::make_shared<ReputationWitness>();
        // Working on a copy of the current set keeps the fixture's partner, story quest and
        // prefetcher fakes in place.
        GameServices services = GameServices::current();
        services.screens = m_witness;
        m_serverSession->objects().gameServices = services; // the fixture lets them go as it ends
    }

    static Value definition(const char* did, const char* kind)
    {
        return typed("DecorationVO", { { "did", did }, { "kind", kind }, { "resource_path", "b" }, { "name", "b" } });
    }
    // The did ties the building to a definition, and the mdid identifies this one building. The
    // stage goes as text while the mdid goes as a number, so both forms pass through the decoder.
    static Value placed(int mdid, const char* did)
    {
        return typed("MuseumDecorationVO", { { "mdid", mdid }, { "did", did }, { "cur_stage", "0" } });
    }
    static Value level(int number, const char* required, const char* energy)
    {
        return typed(
            "LevelDefinitionVO", { { "level", number }, { "required_xp", required }, { "max_energy", energy } });
    }

    // A bootstrap record with a player, levels, definitions, rules and a small garden.
    static Value record(std::initializer_list<Dictionary::Entry> extra = {})
    {
        // The parts lean on each other. Experience 350 lies between the 100 of level 2 and the 400
        // of level 3, and the record sends no level of its own. Definitions exist for 1201 and
        // 1009 only, so of the two placed buildings just the first can be kept, while the
        // inventory's 1009 is found.
        Dictionary members {
            { "levels", Value::array({ level(1, "0", "21"), level(2, "100", "22"), level(3, "400", "23") }) },
            { "museum_decorations", Value::array({ placed(1, "1201"), placed(2, "9999") }) },
            { "decoration_definitions", Value::array({ definition("1201", "1"), definition("1009", "3") }) },
            { "user_inventory", Value::array({ placed(8, "1009") }) },
            { "user",
                typed("UserVO",
                    { { "uid", "10001" }, { "play_id", "TS10001" }, { "xp", 350 }, { "energy", "20" },
                        { "max_energy", "26" }, { "ingame_cash", "5000" }, { "real_cash", "50" },
                        { "reputation", "30" }, { "max_reputation", "30" }, { "flash", "3" }, { "goggles", "1" },
                        { "thermometer", "2" }, { "energy_cans", "2" }, { "tutorial_stage", "10" } }) },
            { "game_rules", typed("GameRulesVO", { { "xml_version", 3 } }) },
            { "hint_jam_costs", Value::dictionary({ { "flash", Value::array({ 1 }) }, { "goggles", 2 } }) },
            { "unlocked_items",
                Value::array({ typed("UserUnlockedItemsVO", { { "item_type", 2 }, { "item_id", 1001 } }) }) },
            { "saved_mission", Value::dictionary({ { "mid", "1002" } }) },
        };
        // Extras go in last, so a key given by a test replaces the default under the same name
        // instead of joining it.
        for (const auto& [key, value] : extra)
            members.set(key, value);
        return Value::object("BootstrapVO", std::move(members));
    }

    // The reply is handled before answer() returns, so callers need no waiting. If no call is
    // held, the assertion leaves answer() only, and the calling test still runs on to its own
    // checks.
    void load(const std::shared_ptr<HeardDelegate>& delegate, const Value& bootstrap)
    {
        run(HOGLoadBootstrapDataAction::kStartupActionId, HOGLoadBootstrapDataAction::kClassName, delegate, Value());
        answer(heldCall("bootstrap.load"), { { "dataVO", bootstrap } });
    }

    std::shared_ptr<ReputationWitness> m_witness;
};

TEST_F(BootstrapLoadTests, FillsTheGameModelThenThePlayerModel)
{
    auto delegate = std::make_shared<HeardDelegate>();
    load(delegate, record());
    ASSERT_EQ(delegate->completed.size(), 1u);
    EXPECT_EQ(delegate->completed[0].first, 1002);

    auto g = game();
    EXPECT_EQ(g->levelDefinitionArray.size(), 3u);
    ASSERT_NE(g->gameRules, nullptr);
    EXPECT_EQ(g->gameRules->xmlVersion, 3);
    EXPECT_TRUE(g->isMissionUnlocked(1001));
    // The costs are filed under other keys than the ones sent, and each value keeps its shape, a
    // list for one and a plain number for the other. No thermometer cost was sent, so its entry
    // reads as null.
    EXPECT_EQ(g->hintJamDictionary["flashHintKey"], Value::array({ 1 }));
    EXPECT_EQ(g->hintJamDictionary["gogglesHintKey"], Value(2));
    EXPECT_TRUE(g->hintJamDictionary["thermoHintKey"].isNull());
    // The edge cases of a record without the optional keys.
    EXPECT_EQ(g->share_apps, Value::array());
    EXPECT_EQ(g->self_app_rating_url, std::nullopt);
    EXPECT_EQ(g->m_instantFinishTimePerUnit, 1800);
    EXPECT_EQ(g->m_energyCanValue, 0);

    auto p = player();
    EXPECT_EQ(p->userId(), "10001");
    EXPECT_EQ(p->xp(), 350);
    EXPECT_EQ(p->level(), 2); // the levels were in place before the player's experience
    EXPECT_EQ(p->ingameCash(), 5000);
    ASSERT_TRUE(p->museumDecorations());
    EXPECT_EQ(p->museumDecorations()->size(), 1u); // did 9999 has no definition
    EXPECT_EQ(p->getAllInventoryData()->size(), 1u);
    EXPECT_EQ(p->savedMission()["mid"], Value("1002"));
    // The reputation display was refreshed after the player record and before the garden.
    EXPECT_EQ(m_witness->reputationUpdates, 1);
    EXPECT_EQ(m_witness->reputationSeen, 30);
    // The garden had not been set at all at that point, which is different from being set and
    // empty; the optional tells the two apart.
    EXPECT_FALSE(m_witness->placedSeen);
}

// The refresh carries only the uid and a new silver balance. A counter missing from it must not be
// read as 0: silver goes from 5000 to 4700 and the other figures stay, including level 2, which
// follows from the untouched 350 experience.
TEST_F(BootstrapLoadTests, AUserRefreshWithMissingCountersKeepsTheBootstrapValues)
{
    load(std::make_shared<HeardDelegate>(), record());
    m_actions->execute<UserInfoAction>(5, std::make_shared<HeardDelegate>());
    answer(heldCall("user.getVO"),
        { { "payload",
            Value::dictionary({ { "user", typed("UserVO", { { "uid", "10001" }, { "ingame_cash", "4700" } }) } }) } });
    auto p = player();
    EXPECT_EQ(p->ingameCash(), 4700);
    EXPECT_EQ(p->xp(), 350);
    EXPECT_EQ(p->level(), 2);
    EXPECT_EQ(p->energy(), 20);
    EXPECT_EQ(p->maxEnergy(), 26);
    EXPECT_EQ(p->realCash(), 50);
    EXPECT_EQ(p->reputation(), 30);
    EXPECT_EQ(p->flash(), 3);
    EXPECT_EQ(p->tutorialStage(), 10);
    EXPECT_EQ(p->energyCans(), 2);
}

// The counterpart of the defaults checked in the first test: 900 takes the place of 1800, and 10
// the place of 0.
TEST_F(BootstrapLoadTests, OptionalKeysAreTakenWhenSent)
{
    load(std::make_shared<HeardDelegate>(),
        record({ { "cross_promotions", Value::array({ "puzzle" }) }, { "self_app_rating_url", "https://rate.example" },
            { "instant_finish_time_per_unit", 900 }, { "energy_can_value", 10 }, { "isPayer", true } }));
    EXPECT_EQ(game()->share_apps, Value::array({ "puzzle" }));
    EXPECT_EQ(game()->self_app_rating_url, "https://rate.example");
    EXPECT_EQ(game()->m_instantFinishTimePerUnit, 900);
    EXPECT_EQ(game()->m_energyCanValue, 10);
    EXPECT_TRUE(game()->isPayer);
}

TEST_F(BootstrapLoadTests, AFailedOrEmptyBootstrapShowsTheLoadingFailedPopupAndCompletesNothing)
{
    struct Case {
        const char* name;
        bool error;
    };
    for (const Case& c : { Case { "an error reply", true }, Case { "a reply without the record", false } }) {
        SCOPED_TRACE(c.name);
        // The recorder outlives each round, so without clearing it the second case would count the
        // first one's popup too.
        m_popups->clear();
        auto delegate = std::make_shared<HeardDelegate>();
        run(HOGLoadBootstrapDataAction::kStartupActionId, HOGLoadBootstrapDataAction::kClassName, delegate, Value());
        if (c.error)
            answerError(heldCall("bootstrap.load"), 500, "fatal");
        else
            answer(heldCall("bootstrap.load"), { { "dataVO", Value() } });
        EXPECT_TRUE(delegate->completed.empty());
        EXPECT_EQ(delegate->failed.size(), 1u);
        // Only the action's own popup: it answered the data manager that it had handled the error.
        ASSERT_EQ(m_popups->popups().size(), 1u);
        EXPECT_EQ(m_popups->popups()[0].kind, RecordingPopupPresenter::Kind::LoadingFailed);
        // Experience is still -1, its value before a record has been taken, so neither case wrote
        // to the player.
        EXPECT_EQ(player()->xp(), -1);
    }
}

// The delegate is built with true and so answers that it dealt with the failure itself. That
// answer suppresses the popup for both error actions.
TEST_F(BootstrapLoadTests, AFailureItsDelegateClaimsShowsNoPopup)
{
    for (const char* action : { "fatal", "notify" }) {
        SCOPED_TRACE(action);
        m_popups->clear();
        auto delegate = std::make_shared<HeardDelegate>(true);
        run(HOGLoadBootstrapDataAction::kStartupActionId, HOGLoadBootstrapDataAction::kClassName, delegate, Value());
        answerError(heldCall("bootstrap.load"), 500, action);
        ASSERT_EQ(delegate->failed.size(), 1u);
        EXPECT_EQ(delegate->failed[0].first, HOGLoadBootstrapDataAction::kStartupActionId);
        EXPECT_TRUE(delegate->completed.empty());
        EXPECT_TRUE(m_popups->popups().empty());
        // A claimed failure still ends the action; it must not linger in the manager as running.
        EXPECT_EQ(m_actions->runningCount(), 0u);
    }
}

TEST_F(BootstrapLoadTests, UntypedListEntriesAreDecodedLikeTypedOnes)
{
    // Entries the server sent without a type (a plain dictionary, an anonymous object) are read as
    // the list's records; values that are no such record (a number, an object of another class)
    // are skipped.
    const Value untypedPlaced = Value::dictionary({ { "mdid", 3 }, { "did", "1201" }, { "cur_stage", "0" } });
    const Value anonymousPlaced = Value::object("", Dictionary { { "mdid", 4 }, { "did", "1201" } });
    // Its members would make a valid building, so only the class name can be the reason it is
    // skipped.
    const Value foreign = Value::object("RewardVO", Dictionary { { "mdid", 5 }, { "did", "1201" } });
    // The result is dropped on purpose: the lines traced so far are taken away, and the second
    // call below sees only those of this load.
    newTraceLines();
    load(std::make_shared<HeardDelegate>(),
        record({
            { "museum_decorations",
                Value::array({ placed(1, "1201"), untypedPlaced, anonymousPlaced, Value(7), foreign }) },
            { "user_inventory", Value::array({ Value::dictionary({ { "mdid", 8 }, { "did", "1009" } }) }) },
            { "unlocked_items",
                Value::array({ typed("UserUnlockedItemsVO", { { "item_type", 2 }, { "item_id", 1001 } }),
                    Value::dictionary({ { "item_type", 2 }, { "item_id", 1002 } }), Value("stray") }) },
            { "nonplaceables_inventory",
                Value::array({ Value::dictionary({ { "did", "1701" }, { "kind", "11" }, { "count", "4" } }) }) },
        }));
    // Neither kind of entry passes unnoticed in the trace.
    bool decodedTraced = false;
    bool skippedTraced = false;
    for (const auto& line : newTraceLines()) {
        decodedTraced = decodedTraced || line.find("arrived untyped") != std::string::npos;
        skippedTraced = skippedTraced || line.find("skipped") != std::string::npos;
    }
    EXPECT_TRUE(decodedTraced);
    EXPECT_TRUE(skippedTraced);
    auto p = player();
    ASSERT_TRUE(p->museumDecorations());
    ASSERT_EQ(p->museumDecorations()->size(), 3u);
    std::vector<std::int32_t> mdids;
    for (const auto& building : *p->museumDecorations())
        mdids.push_back(building->mdid);
    // Entries keep the order in which they were sent. The number 7 and the foreign object's 5
    // leave no gap and do not stop the entries around them.
    EXPECT_EQ(mdids, (std::vector<std::int32_t> { 1, 3, 4 }));
    ASSERT_TRUE(p->getAllInventoryData());
    EXPECT_EQ(p->getAllInventoryData()->size(), 1u);
    EXPECT_TRUE(game()->isMissionUnlocked(1001));
    EXPECT_TRUE(game()->isMissionUnlocked(1002));
    ASSERT_NE(game()->getTimeCrystalMaterial(), nullptr);
    EXPECT_EQ(game()->getTimeCrystalMaterial()->count, "4");
}

} // namespace
} // namespace tessaly::test
