/*
 * Checks the rules GameModel applies to loaded tables: levels from experience, decoration merging,
 * finish-now prices, reputation, upgrade requirements, mastery, unlocks, inventory and the next
 * mission. Records are decoded from small dictionaries, handed to the model's setters and read
 * back through its getters. The fixture takes the model from the registry; what the model needs
 * from elsewhere comes from fakes, with buildings supplied through the session's model services
 * and missions and reputation through models registered by name. The two model fakes keep their
 * data in static members, so a test that uses them has to set both first.
 */
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/IMissionStories.h"
#include "server/modelInterface/IPlayerReputation.h"
#include "server/modelInterface/IWorldBuildings.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "server/vo/UpgradeResultVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "src/server/models/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Builds a record by decoding a dictionary, so the tests also cover the decoder's conversions: a
// number may be given as 2 or as "2".
template <class R> std::shared_ptr<R> make(std::initializer_list<std::pair<std::string, Value>> entries)
{
    return std::make_shared<R>(KeyedDecoder(Value::dictionary(entries)));
}

// Makes a decoration definition whose art path is derived from its did, for example "art10".
// Passing withArt as false gives the kind of record that setDecorationDictionary drops.
std::shared_ptr<DecorationVO> definition(const char* did, const char* kind, const char* name = "", bool withArt = true)
{
    Value object = Value::dictionary({ { "did", did }, { "kind", kind }, { "name", name } });
    // The key is left out altogether rather than set to an empty string, so the record is one that
    // never named its art.
    if (withArt)
        object.set("resource_path", std::string("art") + did);
    return std::make_shared<DecorationVO>(KeyedDecoder(object));
}

// Stands in for the city. The list is handed out as a copy on each call, so a test can replace
// buildings between two price queries.
class FakeWorld : public IWorldBuildings {
public:
    std::vector<Construction> buildingConstructions() const override { return buildings; }
    std::vector<Construction> buildings;
};

// Serves chapters under the name HOGModel. The list is static because registerModel is given just
// the type, so the test holds no instance to fill; the contents therefore outlive a test.
class FakeMissionModel : public IModel, public IMissionStories {
public:
    FakeMissionModel()
        : IModel("HOGModel", {})
    {
    }
    std::vector<std::shared_ptr<StoryVO>> _stories() const override { return stories; }
    static inline std::vector<std::shared_ptr<StoryVO>> stories;
};

// Serves the player's reputation under the name UserModel, static for the same reason as the
// chapters above.
class FakePlayerModel : public IModel, public IPlayerReputation {
public:
    FakePlayerModel()
        : IModel("UserModel", {})
    {
    }
    std::int32_t reputation() const override { return playerReputation; }
    static inline std::int32_t playerReputation = 0;
};

class GameModelTests : public ModelFixture {
protected:
    // The registry hands out one instance per name, so this pointer and any lookup of "GameModel"
    // during the test reach the same object.
    GameModelTests() { model = m_models->getModelAs<GameModel>("GameModel"); }

    // Replaces the whole level table, keeping the order of the rows. The experience is passed as
    // text and has to come out of the decoder as a number.
    void useLevels(std::vector<std::pair<int, const char*>> rows)
    {
        model->levelDefinitionArray.clear();
        for (auto [level, xp] : rows)
            model->levelDefinitionArray.push_back(
                make<LevelDefinitionVO>({ { "level", level }, { "required_xp", xp } }));
    }

    std::shared_ptr<GameModel> model;
};

TEST_F(GameModelTests, LevelFromExperience)
{
    // With no table at all, any experience means level 1, and level 1 counts as the highest.
    useLevels({});
    EXPECT_EQ(model->calculateLevelWithXp(0), 1);
    EXPECT_EQ(model->calculateLevelWithXp(5000), 1);
    EXPECT_TRUE(model->isMaxLevel(1));
    EXPECT_FALSE(model->isMaxLevel(2));
    EXPECT_EQ(model->getLevelDefinition(1), nullptr);

    // A table that starts at level 5 does not lift a beginner to 5: 49 is below the first
    // threshold and gives level 1, while 50 reaches it exactly and gives 5.
    useLevels({ { 5, "50" } });
    EXPECT_EQ(model->calculateLevelWithXp(49), 1);
    EXPECT_EQ(model->calculateLevelWithXp(50), 5);
    EXPECT_EQ(model->calculateLevelWithXp(1000), 5);

    // Thresholds are inclusive, so 99 stays at level 1 and 100 is level 2. Experience past the
    // last row stays at level 3, and a negative amount falls back to level 1.
    useLevels({ { 1, "0" }, { 2, "100" }, { 3, "250" } });
    const std::pair<int, int> cases[]
        = { { 0, 1 }, { 99, 1 }, { 100, 2 }, { 249, 2 }, { 250, 3 }, { 10000, 3 }, { -1, 1 } };
    for (auto [xp, level] : cases)
        EXPECT_EQ(model->calculateLevelWithXp(xp), level) << "xp " << xp;
    EXPECT_TRUE(model->isMaxLevel(3));
    EXPECT_FALSE(model->isMaxLevel(2));
    EXPECT_EQ(model->requiredXPForLevel(2), 100);
    // A level without a row needs 0 experience; callers cannot tell this from a level that is
    // really free.
    EXPECT_EQ(model->requiredXPForLevel(4), 0);
}

// The two castles share did 10 and kind 1 but are separate objects, so comparing pointers below
// shows which of them the model kept.
TEST_F(GameModelTests, DecorationMergeKeepsEarlierDefinitions)
{
    auto castle = definition("10", "1", "castle");
    auto tower = definition("11", "1", "tower");
    auto wonder = definition("20", "2", "wonder");
    auto noArt = definition("12", "1", "no art", false);
    auto castleAgain = definition("10", "1", "castle again");

    // The first load keeps a did that occurs twice; one without art is dropped.
    model->setDecorationDictionary({ castle, noArt, castle, wonder });
    ASSERT_NE(model->getDecorationDataWithKind("1"), nullptr);
    // Two entries are the same castle listed twice; the record without art is not among them.
    EXPECT_EQ(model->getDecorationDataWithKind("1")->size(), 2u);
    EXPECT_EQ(model->getDecorationWithDid(12), nullptr);

    // Later loads add only dids not yet known in their kind, and new kinds.
    model->setDecorationDictionary({ castleAgain, tower, noArt, definition("30", "4") });
    const auto& ones = *model->getDecorationDataWithKind("1");
    // The three are castle, castle and tower. The second castle object was skipped because did 10
    // was known, and tower was appended at the end, at index 2.
    ASSERT_EQ(ones.size(), 3u);
    EXPECT_EQ(ones[2], tower);
    EXPECT_EQ(model->getDecorationWithDid(10), castle);
    EXPECT_NE(model->getDecorationDefinitionWithKind("4"), nullptr);
    // An unknown kind gives null, not an empty list, so callers must check before using the
    // result.
    EXPECT_EQ(model->getDecorationDataWithKind("99"), nullptr);
    EXPECT_EQ(model->getDecorationWithDid(12), nullptr);
}

TEST_F(GameModelTests, FinishNowPrice)
{
    struct Case {
        std::int64_t seconds;
        double unit;
        std::int32_t price;
    };
    // The price is the time divided by the unit, rounded to the nearest whole number, but at least
    // 1 while time remains. So 159 / 1800 is about 0.09 and still costs 1, and 3000 / 1800 is
    // about 1.67 and costs 2.
    const Case cases[] = {
        { 0, 1800, 0 }, // nothing running
        { 159, 1800, 1 }, // below half a unit
        { 899, 1800, 1 }, { 900, 1800, 1 }, // half a unit: 0.5 rounds away from zero
        { 2700, 1800, 2 }, // 1.5
        { 4500, 1800, 3 }, // 2.5
        { 3000, 1800, 2 }, { 5000, 0, 0 }, // unit 0
        { 5000, -1800, 0 }, // a negative unit never pays the player
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameModel::finishPriceForSeconds(c.seconds, c.unit), c.price) << c.seconds << " s, unit " << c.unit;

    auto world = std::make_shared<FakeWorld>();
    // Only the city is supplied here. It must be in place before the cost is asked for, since the
    // model takes the buildings from these services.
    m_serverSession->objects().modelServices = ModelServices { nullptr, world, nullptr };
    model->m_instantFinishTimePerUnit = 1800;
    // An empty city has nothing to finish, so the minimum price of 1 does not apply.
    EXPECT_EQ(model->getBuildingRemainingConstructionTimeCost(), 0);
    // The fields are a state, 0 while under construction, then the kind and the seconds left. The
    // time is summed before it is priced: 100 and 59 make 159 seconds and cost 1, whereas pricing
    // each building would cost at least 2. Counting either 5000 entry would raise the price to 3.
    world->buildings = {
        { 0, "1", 100.0f },
        { 0, "1", 59.9f }, // truncated to 59
        { 0, "2", 5000.0f }, // a wonder
        { 1, "1", 5000.0f }, // finished
        { 0, "1", -3.0f },
    };
    EXPECT_EQ(model->getBuildingRemainingConstructionTimeCost(), 1);
    // Kind 3 counts alongside kind 1. The 2000 seconds alone would be 1.11 units and cost 1; with
    // the other 1000 it is 1.67 units and costs 2.
    world->buildings = { { 0, "1", 2000.0f }, { 0, "3", 1000.0f } };
    EXPECT_EQ(model->getBuildingRemainingConstructionTimeCost(), 2);
}

// Upgrade results add up over the levels and are paid per tile: the building's own 10, plus the
// reputation of each row up to the asked level times width times length, here 2 x 2 = 4.
TEST_F(GameModelTests, ReputationAtAnUpgradeLevel)
{
    auto result = [](const char* level, const char* reputation) {
        return make<UpgradeResultVO>(
            { { "kind", "1" }, { "subkind", "3" }, { "level", level }, { "reputation", reputation } });
    };
    model->updateUpgradeResults({ result("2", "1"), result("3", "2"), result("4", "50") });
    auto building = make<DecorationVO>(
        { { "kind", "1" }, { "subkind", "3" }, { "reputation", "10" }, { "width", 2 }, { "length", "2" } });
    EXPECT_EQ(model->calculatedReputationForDecoration(*building, 1), 10);
    // Level 2 adds 1 x 4 to the base of 10. Level 3 adds (1 + 2) x 4, which gives 22.
    EXPECT_EQ(model->calculatedReputationForDecoration(*building, 2), 14);
    EXPECT_EQ(model->calculatedReputationForDecoration(*building, 3), 22);
    // A level far beyond the table takes in the rows that exist, 1 + 2 + 50 = 53, and nothing
    // more.
    EXPECT_EQ(model->calculatedReputationForDecoration(*building, 2'000'000'000), 10 + 53 * 4);
    EXPECT_EQ(model->getUpgradeResultVOWithKind(1, 3, 3)->reputation, "2");
    EXPECT_EQ(model->getUpgradeResultArrayWithKind(1, 3)->size(), 3u);
    // A subkind without rows gives an empty array rather than null, unlike the decoration lookup
    // by kind.
    EXPECT_TRUE(model->getUpgradeResultArrayWithKind(1, 4)->empty());
}

TEST_F(GameModelTests, UpgradeRequirementsAndAskableMaterials)
{
    model->setDecorationDictionary({ definition("501", "10"), definition("502", "10") });
    auto row = [](const char* material, const char* silver, const char* size) {
        return make<UpgradeRequirementVO>({ { "kind", "1" }, { "subkind", "0" }, { "level", "2" }, { "size", size },
            { "material", material }, { "is_silver", silver } });
    };
    // The size is an id: 4 matches "2x2", and 0 matches any size. The size 0 row is loaded first
    // below, so the order of the result cannot come from the order of loading.
    auto exact = row("501", "0", "4");
    auto any = row("501", "0", "0");
    auto silver = row("502", "1", "4");
    model->initializeDecorationUpgradeRequirements({ any, exact, silver });
    ASSERT_EQ(model->askableMaterialArray().size(), 1u); // 501 once; 502 is bought with silver
    EXPECT_EQ(model->askableMaterialArray()[0]->did, "501");
    // Rows for the exact size come first, in the order they were loaded, followed by the rows for
    // any size.
    EXPECT_EQ(model->getUpgradeRequirements(1, 0, 2, "2x2"),
        (std::vector<std::shared_ptr<UpgradeRequirementVO>> { exact, silver, any }));
    // No row names the size 1x1, so just the size 0 row applies.
    EXPECT_EQ(
        model->getUpgradeRequirements(1, 0, 2, "1x1"), (std::vector<std::shared_ptr<UpgradeRequirementVO>> { any }));
    EXPECT_EQ(model->dimensionIds().at("5"), "3x3");

    // The upgraded variant is derived from definition 501 and carries its own key. The did may be
    // text or a number, and both lead to the same object; an unknown did gives null.
    auto upgraded = model->getUpgradedStaticDM(Value("501"));
    ASSERT_NE(upgraded, nullptr);
    EXPECT_EQ(upgraded->m_key, "501_upgraded");
    EXPECT_EQ(model->getUpgradedStaticDM(Value(501)), model->getUpgradedStaticDM(Value("501")));
    EXPECT_EQ(model->getUpgradedStaticDM(Value("999")), nullptr);
}

TEST_F(GameModelTests, MasteryThresholds)
{
    // Before any thresholds are loaded there is no mastery to report, not even "none_mastery".
    EXPECT_EQ(model->getMasteryFor(100), std::nullopt);
    model->initializeMasteryLevels(
        Value::dictionary({ { "bronze", 100 }, { "silver", "200" }, { "gold", 300 }, { "platinum", 400 } }));
    // A threshold is met when the score equals it, so 199 is bronze and 200 is silver. Scores
    // under the first threshold get the "none" entry.
    const std::pair<int, const char*> cases[] = { { 0, "none_mastery" }, { 99, "none_mastery" },
        { 100, "bronze_mastery" }, { 199, "bronze_mastery" }, { 200, "silver_mastery" }, { 399, "gold_mastery" },
        { 400, "platinum_mastery" }, { 100000, "platinum_mastery" } };
    for (auto [score, name] : cases)
        EXPECT_EQ(model->getMasteryFor(score)->at(1), name) << score;
    // Entries run from 0 for none to 4 for platinum, with the name at index 1 and the threshold,
    // as text, at index 2. Indexes outside that range give no value.
    EXPECT_EQ(model->getMastery(4)->at(2), "400");
    EXPECT_EQ(model->getMastery(5), std::nullopt);
    EXPECT_EQ(model->getMastery(-1), std::nullopt);
    // A null value leaves the loaded thresholds alone, so bronze still starts at 100.
    model->initializeMasteryLevels(Value());
    EXPECT_EQ(model->getMastery(1)->at(2), "100");
}

TEST_F(GameModelTests, SceneUnlockedIsPostedForMissionsOnlyAfterTheItemIsListed)
{
    bool unlockedWhenPosted = false;
    // The observer queries the model from inside the notification. That captures the state at the
    // moment of posting, which a check after addUnlockItem returns could not do.
    ObserverToken token = NotificationCenter::defaultCenter().observe(GameModel::kSceneUnlocked, nullptr,
        [&](const Notification&) { unlockedWhenPosted = model->isMissionUnlocked(8); });
    PostedNames posted(GameModel::kSceneUnlocked);
    // Stories and missions are listed apart: unlocking story 8 posts nothing and leaves mission 8
    // locked.
    model->addUnlockItem(UserUnlockedItemsVO::kTypeStory, 8);
    EXPECT_TRUE(posted.names.empty());
    EXPECT_TRUE(model->isStoryUnlocked(8));
    EXPECT_FALSE(model->isMissionUnlocked(8));
    model->addUnlockItem(UserUnlockedItemsVO::kTypeMission, 8);
    EXPECT_EQ(posted.names.size(), 1u);
    EXPECT_TRUE(unlockedWhenPosted);
}

TEST_F(GameModelTests, TimeCrystalCountUpdateIsPostedOnceForTheCrystalHolding)
{
    // The two holdings differ in kind. Kind 11 is the one treated as crystals, while the kind 10
    // material must not set off the notification.
    auto material = make<UserNonPlaceableVO>({ { "did", "501" }, { "kind", "10" }, { "count", "3" } });
    auto crystals = make<UserNonPlaceableVO>({ { "did", "900" }, { "kind", "11" }, { "count", "7" } });
    PostedNames posted(GameModel::kTimeCrystalCountUpdate);
    EXPECT_EQ(model->getTimeCrystalMaterial(), nullptr);
    model->updateNonplaceableInventory({ material, crystals });
    ASSERT_EQ(posted.notes.size(), 1u);
    // The sender is the holding itself, and the user info carries the same record, so an observer
    // can read the new count without asking the model.
    EXPECT_EQ(posted.notes[0].sender, crystals.get());
    EXPECT_EQ(posted.notes[0].userInfo.recordAs<UserNonPlaceableVO>(), crystals);
    EXPECT_EQ(model->getTimeCrystalMaterial(), crystals);
    EXPECT_EQ(model->materialInventory()->size(), 2u);

    // An update replaces the inventory rather than merging into it: the crystals are gone, and
    // their absence posts nothing.
    model->updateNonplaceableInventory({ material });
    EXPECT_EQ(posted.notes.size(), 1u);
    EXPECT_EQ(model->getTimeCrystalMaterial(), nullptr);
}

TEST_F(GameModelTests, NextMissionToUnlockIsTheCheapestLockedOneAboveThePlayer)
{
    // Both fakes must be registered before setUserMissions runs, because the model finds chapters
    // and reputation under these two names.
    m_models->registerModel<FakeMissionModel>("HOGModel");
    m_models->registerModel<FakePlayerModel>("UserModel");
    // A mission travels as an object value that holds both its raw members and the decoded
    // MissionVO made from the same members.
    auto mission = [](const char* mid, const char* reputation) {
        Dictionary members { { "mid", mid }, { "reputation", reputation } };
        return Value::object(
            "MissionVO", members, std::make_shared<MissionVO>(KeyedDecoder(Value::object("MissionVO", members))));
    };
    auto story = [](std::vector<Value> missions) {
        auto chapter = std::make_shared<StoryVO>();
        chapter->missions = Value::array(std::move(missions));
        return chapter;
    };
    // Both statics are set first, since values from an earlier test would otherwise still be
    // there.
    FakePlayerModel::playerReputation = 100;
    FakeMissionModel::stories = {};
    model->setUserMissions();
    EXPECT_EQ(model->nextMissionToBeUnlocked, nullptr); // no chapters: nothing changes

    // The search spans all chapters: 50 is already within the player's 100, and the 200 in the
    // first chapter loses to the 120 in the second.
    FakeMissionModel::stories = { story({ mission("1", "50"), mission("2", "200"), mission("6", "110") }),
        story({ mission("3", "120"), mission("4", "120"), mission("5", "300") }) };
    model->addUnlockItem(UserUnlockedItemsVO::kTypeMission, 6);
    model->setUserMissions();
    ASSERT_NE(model->nextMissionToBeUnlocked, nullptr);
    EXPECT_EQ(model->nextMissionToBeUnlocked->mid, "3"); // 110 is unlocked; the first of the two at 120

    // With 1000 reputation no mission lies above the player. The earlier choice is cleared, unlike
    // in the case without chapters.
    FakePlayerModel::playerReputation = 1000;
    model->setUserMissions();
    EXPECT_EQ(model->nextMissionToBeUnlocked, nullptr);
}

TEST_F(GameModelTests, TheGatewaysClockWritesReachTheModel)
{
    // Writing through the interface reference proves that its setters store into the same fields
    // other code reads from the model directly.
    IGameModelClock& clock = *model;
    clock.setGameStartTime(1000);
    clock.setM_currentServerTime(1005);
    EXPECT_EQ(model->gameStartTime, 1000);
    EXPECT_EQ(model->m_currentServerTime, 1005);
}

} // namespace
} // namespace tessaly::test
