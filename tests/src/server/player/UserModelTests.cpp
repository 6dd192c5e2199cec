/*
 * Exercises the player's model directly: its setters, the records that update it, and the
 * buildings it keeps in store and on the grounds. Changes go in through single setters, often
 * between beginEdit and update, or through whole records from a reply. What comes out is read from
 * the getters, from notifications counted per set of properties, and from the recorders for
 * screens and partner reports. Experience is the value with the widest reach, because it decides
 * the level, and a level-up changes energy and opens popups.
 */
#include "foundation/StringUtils.h"
#include "server/vo/ScoreVO.h"
#include "server/vo/ShopVO.h"
#include "server/vo/SimpleUserVO.h"
#include "server/vo/UserVO.h"
#include "src/server/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Every test starts with a 16-level table and default game rules, and with a player whose
// experience has not been set. That first state matters, since setting experience on it is not
// treated as a level-up.
class UserModelTests : public PlayerFixture {
protected:
    UserModelTests() { useLevelTable(); }

    // Levels 1 at 0, 2 at 100, 3 at 400, then every 100 up to 16 at 1700; energy caps 20 + level.
    void useLevelTable()
    {
        std::vector<std::tuple<int, int, int>> rows = { { 1, 0, 21 }, { 2, 100, 22 }, { 3, 400, 23 } };
        // Level 4 starts at 100 * 5 = 500 with a cap of 24, and level 16 at 1700 with a cap of 36.
        for (int level = 4; level <= 16; ++level)
            rows.emplace_back(level, 100 * (level + 1), 20 + level);
        useLevels(rows);
        game()->setTheGameRules(std::make_shared<GameRulesVO>());
    }

    // Subscribes to a subset and counts its notifications.
    struct Subset {
        std::string name;
        int count = 0;
        ObserverToken token;
    };
    // Takes property names that each end in "#", such as "energy#maxEnergy#", and subscribes to
    // the notification name the player's model gives for that set. The caller has to keep the
    // result for as long as it wants to count.
    std::unique_ptr<Subset> watch(std::string_view properties)
    {
        auto subset = std::make_unique<Subset>();
        subset->name = player()->getNotificationNameFromProperties(properties);
        // The callback holds this plain pointer. The subset lives on the heap, so its address
        // stays the same when the unique_ptr is returned to the caller.
        Subset* raw = subset.get();
        subset->token = NotificationCenter::defaultCenter().observe(
            subset->name, nullptr, [raw](const Notification&) { ++raw->count; });
        return subset;
    }

    // Takes the members through the decoder as a typed value, the way a reply's record arrives,
    // and does not call the constructor directly.
    static std::shared_ptr<UserVO> userRecord(std::initializer_list<Dictionary::Entry> members)
    {
        return decoded(typed("UserVO", members)).recordAs<UserVO>();
    }
};

TEST_F(UserModelTests, ExperienceSetsTheLevelAndALevelUpRefillsEnergy)
{
    struct Case {
        const char* name;
        int startXp; // -1: a fresh model
        bool tutorial;
        int newXp;
        int level;
        bool popup;
        int energy; // after the change (start energy 7)
        // After the change (start maximum 30): a level-up makes the new level's cap the maximum,
        // as the server does at the same level-up.
        int maxEnergy;
        const char* hintType; // the scene-mode hint popup, or none
    };
    // The second row in numbers: 400 reaches level 3, so energy goes from 7 to 23 and the maximum
    // from 30 down to 23. With 700 the level goes from 4 straight to 6, and the hint for 5 is not
    // shown. The row with -5 drops to level 1, and a fall refills nothing.
    const Case cases[] = {
        { "fresh model: no level-up from the initial -1", -1, false, 450, 3, false, 7, 30, nullptr },
        { "level 2 to 3 outside the tutorial", 350, false, 400, 3, true, 23, 23, nullptr },
        { "in the tutorial only the energy refill", 350, true, 400, 3, false, 23, 23, nullptr },
        { "no level change, no refill", 120, false, 390, 2, false, 7, 30, nullptr },
        { "reaching 5 unlocks the first hint tool", 550, false, 600, 5, true, 25, 25, "1" },
        { "reaching 10 unlocks the second", 1050, false, 1100, 10, true, 30, 30, "2" },
        { "reaching 15 unlocks the third", 1550, false, 1600, 15, true, 35, 35, "3" },
        { "jumping past 5 shows no hint popup", 550, false, 700, 6, true, 26, 26, nullptr },
        { "at the highest level nothing more happens", 1700, false, 9000, 16, false, 7, 30, nullptr },
        { "-1 leaves everything unchanged", 350, false, -1, 2, false, 7, 30, nullptr },
        { "a negative value is stored as 0", 350, false, -5, 1, false, 7, 30, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A model that has had its experience set can't return to the initial state the first case
        // needs, so each case gets new models. The session must point at the same manager, and the
        // level table has to be filled again because the game model is new too.
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        m_serverSession->objects().models = m_models;
        useLevelTable();
        auto model = player();
        if (c.startXp >= 0)
            model->setXp(c.startXp);
        // Energy comes after the starting experience and the recorders are cleared after both, so
        // that whatever is found below was caused by the single change under test.
        model->setEnergy(7);
        model->setMaxEnergy(30);
        m_screens->queued.clear();
        m_screens->sceneOnly.clear();
        m_screens->tutorialMode = c.tutorial;
        auto xp = watch("xp#");

        model->beginEdit();
        model->setXp(c.newXp);
        model->update();

        EXPECT_EQ(model->level(), c.level);
        ASSERT_NE(model->currentLevelDefinition(), nullptr);
        // The definition must move together with the level; a model that updated only one of them
        // would give the popup the wrong data.
        EXPECT_EQ(intValueOf(model->currentLevelDefinition()->level), c.level);
        EXPECT_EQ(model->energy(), c.energy);
        EXPECT_EQ(model->maxEnergy(), c.maxEnergy);
        // Being told -1 changes nothing and posts nothing. The -5 case does post, because it
        // stores 0 in place of 350.
        EXPECT_EQ(xp->count, c.newXp == -1 ? 0 : 1);
        if (c.popup) {
            ASSERT_EQ(m_screens->queued.size(), 1u);
            EXPECT_EQ(m_screens->queued[0].className, "LevelUpPopup");
            // Compares pointers: the popup gets the very definition the model now holds, not a
            // copy of it.
            EXPECT_EQ(
                m_screens->queued[0].data["levelDef"].recordAs<LevelDefinitionVO>(), model->currentLevelDefinition());
        } else {
            EXPECT_TRUE(m_screens->queued.empty());
        }
        // The hint popup goes to a separate list from the level-up popup, so both can appear for
        // one change, as they do at levels 5, 10 and 15.
        if (c.hintType) {
            ASSERT_EQ(m_screens->sceneOnly.size(), 1u);
            EXPECT_EQ(m_screens->sceneOnly[0].className, "UnlockHintPopup");
            EXPECT_EQ(m_screens->sceneOnly[0].data["type"], Value(c.hintType));
        } else {
            EXPECT_TRUE(m_screens->sceneOnly.empty());
        }
    }
    // The fixture now holds the models made for the last case, in which -5 was stored as 0.
    EXPECT_EQ(player()->xp(), 0); // the last case
}

TEST_F(UserModelTests, ALevelUpPastTheRatingLevelCountsForTheRatingPrompt)
{
    // The level named here counts as well: level 3 adds nothing, and reaching 4 adds one event.
    game()->gameRules->appRatingUnlockLevel = 4;
    player()->setXp(150);
    player()->setXp(450); // level 3
    EXPECT_EQ(m_screens->significantEvents, 0);
    player()->setXp(500); // level 4
    EXPECT_EQ(m_screens->significantEvents, 1);
}

TEST_F(UserModelTests, OnlyExperienceEnergyAndSilverReadMinusOneAsUnchanged)
{
    struct Case {
        const char* property;
        // Pointers to the setter and getter let one loop put all the properties through the same
        // steps.
        void (UserModel::*set)(std::int32_t);
        std::int32_t (UserModel::*get)() const;
        bool keepsOnMinusOne;
    };
    // For the first three, -1 means "leave it", so the 12 stays and no one is notified. The other
    // six store -1 like any other number and post the change. A caller passing on a missing value
    // must therefore check for it before using one of those six.
    const Case cases[] = {
        { "xp", &UserModel::setXp, &UserModel::xp, true },
        { "energy", &UserModel::setEnergy, &UserModel::energy, true },
        { "ingameCash", &UserModel::setIngameCash, &UserModel::ingameCash, true },
        { "realCash", &UserModel::setRealCash, &UserModel::realCash, false },
        { "maxEnergy", &UserModel::setMaxEnergy, &UserModel::maxEnergy, false },
        { "goggles", &UserModel::setGoggles, &UserModel::goggles, false },
        { "flash", &UserModel::setFlash, &UserModel::flash, false },
        { "thermometer", &UserModel::setThermometer, &UserModel::thermometer, false },
        { "reputation", &UserModel::setReputation, &UserModel::reputation, false },
    };
    auto model = player();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        (model.get()->*c.set)(12);
        auto subset = watch(std::string(c.property) + "#");
        model->beginEdit();
        (model.get()->*c.set)(-1);
        model->update();
        EXPECT_EQ((model.get()->*c.get)(), c.keepsOnMinusOne ? 12 : -1);
        EXPECT_EQ(subset->count, c.keepsOnMinusOne ? 0 : 1);
    }
}

TEST_F(UserModelTests, ReputationKeepsItsPreviousValueAndItsHighest)
{
    auto model = player();
    model->setReputation(80);
    // The drop to 50 moves 80 into the previous value, and the highest stays at 80 because it only
    // follows rises.
    model->setReputation(50);
    EXPECT_EQ(model->reputation(), 50);
    EXPECT_EQ(model->lastReputation(), 80);
    EXPECT_EQ(model->maxReputation(), 80);
}

TEST_F(UserModelTests, ADropToNineOrBelowIsReportedToThePartnerFeed)
{
    struct Case {
        int from, to;
        bool reported;
    };
    // Two things are needed: the new value is at most 9 and it is lower than the old one. So 9 to
    // 8 reports again although the player was already low, 12 to 10 stops too high, and 5 to 7 is
    // a rise. In the last row -1 leaves the 6 in place.
    const Case cases[]
        = { { 12, 9, true }, { 9, 8, true }, { 5, 7, false }, { 12, 10, false }, { 4, 4, false }, { 6, -1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        player()->setEnergy(c.from);
        // Cleared after the starting value is written, since that write can be a drop itself: the
        // third case begins by going from the 8 left by the second to 5.
        m_partner->loginCountReports = 0;
        player()->setEnergy(c.to);
        EXPECT_EQ(m_partner->loginCountReports, c.reported ? 1 : 0);
    }
    // The regeneration clock's write reports too, without the -1 rule or a mark.
    player()->setEnergy(12);
    m_partner->loginCountReports = 0;
    auto energy = watch("energy#");
    // The edit is opened and closed around the write to show that even then nothing is posted for
    // energy, though the value does change.
    player()->beginEdit();
    player()->updateEnergyWithoutNotification(3);
    player()->update();
    EXPECT_EQ(m_partner->loginCountReports, 1);
    EXPECT_EQ(energy->count, 0);
    EXPECT_EQ(player()->energy(), 3);
}

TEST_F(UserModelTests, EachSubscribedSubsetIsPostedOncePerUserRecord)
{
    auto energy = watch("energy#");
    auto reputation = watch("reputation#");
    auto silver = watch("ingameCash#");
    auto gold = watch("realCash#");
    auto xp = watch("xp#");
    auto playID = watch("playID#");
    // Both of its properties change in the record below, and it must still be told once, not once
    // for each.
    auto both = watch("energy#maxEnergy#");
    // Numbers and texts are mixed on purpose. One record runs through many setters, and each
    // subscriber should hear a single notification when they are all done.
    player()->setUserVO(userRecord({ { "uid", "10001" }, { "play_id", "TS1" }, { "garden_name", "晨曦花园" },
        { "xp", 350 }, { "energy", "20" }, { "max_energy", "26" }, { "ingame_cash", "5000" }, { "real_cash", "50" },
        { "reputation", "30" }, { "max_reputation", "40" } }));
    EXPECT_EQ(energy->count, 1);
    EXPECT_EQ(reputation->count, 1);
    EXPECT_EQ(silver->count, 1);
    EXPECT_EQ(gold->count, 1);
    EXPECT_EQ(xp->count, 1);
    EXPECT_EQ(both->count, 1);
    EXPECT_EQ(playID->count, 0); // copied without a mark
    EXPECT_EQ(player()->playID(), "TS1");
    EXPECT_EQ(player()->maxReputation(), 40);
    EXPECT_EQ(player()->gardenName(), "晨曦花园");
    EXPECT_EQ(m_screens->topHudUpdates, 1);
}

TEST_F(UserModelTests, CountersMissingFromARecordNeverZeroThePlayer)
{
    auto model = player();
    // A fresh model: a record without experience or energy cap gives 0 for both, not -1.
    model->updateUserModelWithShopVO(ShopVO(decoderOf({ { "ingame_cash", 900 } })));
    EXPECT_EQ(model->xp(), 0);
    EXPECT_EQ(model->maxEnergy(), 0);
    EXPECT_EQ(model->level(), 1);
    EXPECT_EQ(model->ingameCash(), 900);

    // Level 2's cap, as the server keeps it: from the 0 above the record's experience is a level-up.
    model->setUserVO(userRecord({ { "uid", "10001" }, { "xp", 350 }, { "energy", "20" }, { "max_energy", "22" },
        { "ingame_cash", "5000" }, { "real_cash", "50" }, { "reputation", "30" }, { "flash", "3" }, { "goggles", "1" },
        { "thermometer", "2" }, { "energy_cans", "2" }, { "tutorial_stage", "10" } }));

    struct Case {
        const char* name;
        // Kept as a function so that the update runs inside the loop and not while the table is
        // being built. The model is captured by reference and shared, so each case works on the
        // state the one before it left, which has to be unchanged.
        std::function<void()> apply;
    };
    const Case cases[] = {
        { "a user record with no counters",
            [&] {
                model->setUserVO(userRecord({ { "uid", "10001" }, { "garden_name", "g" } }));
            } },
        { "a user record with null counters",
            [&] {
                model->setUserVO(userRecord({ { "uid", "10001" }, { "xp", Value() }, { "energy", Value() },
                    { "ingame_cash", Value() }, { "real_cash", "" }, { "tutorial_stage", Value() } }));
            } },
        { "a simple user record with no counters",
            [&] {
                model->setSimpleUserVO(SimpleUserVO(decoderOf({ { "uid", "10001" } })));
            } },
        { "a shop reply with no totals", [&] { model->updateUserModelWithShopVO(ShopVO(decoderOf({}))); } },
        { "a shop reply with totals sent as null or text",
            [&] {
                // The gold sent here is a valid figure, but it equals the 50 already held, so
                // applying it shows no difference. The null and the "abc" are the ones that must
                // be ignored.
                model->updateUserModelWithShopVO(
                    ShopVO(decoderOf({ { "ingame_cash", Value() }, { "real_cash", "50" }, { "xp", "abc" } })));
            } },
        { "a quest update with nothing", [&] { model->updateUserData(Value::dictionary()); } },
        { "a quest update with null and empty counters",
            [&] {
                model->updateUserData(
                    Value::dictionary({ { "xp", Value() }, { "energy", "" }, { "ingame_cash", Value() } }));
            } },
        // A figure that is none leaves every bar as it was, the good ones beside it too.
        { "a quest update with energy as a word",
            [&] {
                // The 400 would be valid by itself and would raise the player to level 3. It is
                // refused together with the bad energy: the update is taken whole or not at all.
                model->updateUserData(Value::dictionary({ { "xp", 400 }, { "energy", "fifteen" } }));
            } },
        { "a quest update with a fraction, an object or a figure out of range",
            [&] {
                // Four separate updates, so that each bad figure is turned down for its own sake
                // and not because of a neighbour. The -1 is refused here as a figure.
                model->updateUserData(Value::dictionary({ { "energy", 15.5 } }));
                model->updateUserData(Value::dictionary({ { "ingame_cash", Value::dictionary({ { "n", 1 } }) } }));
                model->updateUserData(Value::dictionary({ { "energy", 10001 } }));
                model->updateUserData(Value::dictionary({ { "xp", -1 } }));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.apply();
        // The same state is expected after every case. Experience staying at 350 also rules out a
        // level-up, which would have refilled energy to a cap.
        EXPECT_EQ(model->xp(), 350);
        EXPECT_EQ(model->level(), 2);
        EXPECT_EQ(model->energy(), 20);
        EXPECT_EQ(model->maxEnergy(), 22);
        EXPECT_EQ(model->ingameCash(), 5000);
        EXPECT_EQ(model->realCash(), 50);
        EXPECT_EQ(model->reputation(), 30);
        EXPECT_EQ(model->flash(), 3);
        EXPECT_EQ(model->goggles(), 1);
        EXPECT_EQ(model->thermometer(), 2);
        EXPECT_EQ(model->energyCans(), 2);
        EXPECT_EQ(model->tutorialStage(), 10);
    }

    // Present values, 0 included, are applied.
    model->updateUserModelWithShopVO(ShopVO(decoderOf({ { "ingame_cash", 0 }, { "flash", 0 }, { "xp", 0 } })));
    EXPECT_EQ(model->ingameCash(), 0);
    EXPECT_EQ(model->flash(), 0);
    EXPECT_EQ(model->xp(), 0);
    // From 0 to 120 crosses the start of level 2 at 100, which refills energy. The energy sent in
    // the same update is what remains, so the player ends at 0 and not at 22.
    model->updateUserData(Value::dictionary({ { "xp", "120" }, { "energy", 0 }, { "ingame_cash", "75" } }));
    EXPECT_EQ(model->xp(), 120);
    EXPECT_EQ(model->energy(), 0);
    EXPECT_EQ(model->ingameCash(), 75);
}

TEST_F(UserModelTests, TheUserRecordsPricesGardenNameAndScores)
{
    auto model = player();
    // Builds the nested form the record uses: an entry "Prices" that in turn holds the multiplier
    // under "prices".
    auto prices = [](Value multiplier) {
        return Value::dictionary({ { "Prices", Value::dictionary({ { "prices", multiplier } }) } });
    };
    auto score = [](const char* mid, const char* points) {
        return typed("ScoreVO", { { "mid", mid }, { "score", points }, { "totalScore", points } });
    };
    model->setUserVO(
        userRecord({ { "garden_name", "Rose" }, { "ab_test_vals", prices(Value::dictionary({ { "value", 2 } })) },
            { "scene_scores", Value::array({ score("1001", "800"), score("1002", "500"), score("1001", "950") }) } }));
    // The multiplier was 2, so a price of 5 gold becomes 10.
    EXPECT_EQ(model->getScaledRealCash(5), 10);
    ASSERT_TRUE(model->sceneScores());
    // Three entries were sent but scene 1001 appears twice, and the scores are keyed by scene.
    EXPECT_EQ(model->sceneScores()->size(), 2u);
    EXPECT_EQ(model->sceneScores()->at("1001")->score, 950); // the later entry replaces the earlier

    // "Prices" null keeps the multiplier; scores null are skipped; no garden name clears it.
    model->setUserVO(
        userRecord({ { "ab_test_vals", Value::dictionary({ { "Prices", Value() } }) }, { "scene_scores", Value() } }));
    EXPECT_EQ(model->getScaledRealCash(5), 10);
    EXPECT_EQ(model->sceneScores()->size(), 2u);
    EXPECT_EQ(model->gardenName(), std::nullopt);

    // A record without "Prices" clears it.
    model->setUserVO(userRecord({ { "ab_test_vals", Value::dictionary() } }));
    // A missing entry and a null one have opposite effects: null above kept the multiplier, and
    // leaving "Prices" out removes it.
    EXPECT_TRUE(model->prices().isNull());
}

TEST_F(UserModelTests, GoldPricesScaleByTheMultiplierAndStandWithoutOne)
{
    struct Case {
        const char* name;
        Value prices;
        int gold, scaled;
    };
    // In the last row 5 * 0 = 0 and the answer is 1, not 5, so the lower limit applies to the
    // scaled price and not to the multiplier. A price of 0 is exempt from that limit and stays 0.
    // Where there is no multiplier the price comes back as it went in.
    const Case cases[] = {
        { "nothing costs nothing", Value::dictionary({ { "value", 2 } }), 0, 0 },
        { "multiplier 2", Value::dictionary({ { "value", 2 } }), 5, 10 },
        { "multiplier sent as text", Value::dictionary({ { "value", "3" } }), 5, 15 },
        { "no Prices record: the price stands", Value(), 5, 5 },
        { "a record without a multiplier: the price stands", Value::dictionary(), 7, 7 },
        { "multiplier 0 is raised to 1", Value::dictionary({ { "value", 0 } }), 5, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the inner dictionary with "value" directly, without the "Prices" wrapping that a
        // user record has.
        player()->setPrices(c.prices);
        EXPECT_EQ(player()->getScaledRealCash(c.gold), c.scaled);
    }
}

TEST_F(UserModelTests, StoredBuildingsGroupByDefinitionAndStage)
{
    // Pairs a definition's id with its kind. No definition is given for 9999, so a building with
    // that id has no kind to be filed under.
    useDefinitions({ { "1043", "1" }, { "1101", "3" }, { "1201", "1" } });
    auto model = player();
    // The arguments are the building's own id, its definition's id and its stage. a and b differ
    // only in the first, while c has another stage and so forms a group of its own.
    auto a = building(1, "1043", 0), b = building(2, "1043", 0), c = building(3, "1043", 1);
    auto d = building(4, "1101", 0), orphan = building(5, "9999", 0);
    model->setUserInventory({ a, b, c, d, orphan });
    ASSERT_TRUE(model->userInventoryDictionary());
    EXPECT_EQ(model->userInventoryDictionary()->size(), 2u); // kinds 1 and 3; the orphan is dropped

    auto groups = model->getAllInventoryDataGrouped();
    // The keys join definition and stage, as in "1043_0". Four buildings fall into three groups.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups["1043_0"], (UserModel::DecorationList { a, b }));
    EXPECT_EQ(groups["1043_1"], (UserModel::DecorationList { c }));
    EXPECT_EQ(groups["1101_0"], (UserModel::DecorationList { d }));
    // Looking up by definition ignores the stage, so this finds a, b and c.
    EXPECT_EQ(model->getInventoryDataWithDid(Value("1043")).size(), 3u);
    EXPECT_EQ(model->getAllInventoryData()->size(), 4u);

    // Placing and storing again.
    auto placed = building(6, "1201", 0);
    // The grounds follow the same rule as the store: a building without a definition is dropped,
    // leaving one of the two.
    model->setMuseumDecorationsArray({ placed, building(7, "9999", 0) });
    ASSERT_EQ(model->museumDecorations()->size(), 1u);
    placed->m_x = 3;
    placed->m_z = 4;
    EXPECT_TRUE(model->moveToInventoryWithMdid(6));
    EXPECT_TRUE(model->museumDecorations()->empty());
    EXPECT_EQ(std::make_pair(placed->m_x, placed->m_z), std::make_pair(-1, -1)) << "stored, it has no cell";
    // The id is given as a number here and as a text above; both forms find the building.
    EXPECT_EQ(model->getInventoryDataWithDid(Value(1201)).size(), 1u);
    // Building 6 has left the grounds, so a second move finds nothing and says so without storing
    // it twice.
    EXPECT_FALSE(model->moveToInventoryWithMdid(6));
    // Removes one building by its own id within the definition, which is why the repeat fails
    // although a and c are still stored under 1043.
    EXPECT_TRUE(model->removeInventoryDataWithDid(Value("1043"), 2));
    EXPECT_FALSE(model->removeInventoryDataWithDid(Value("1043"), 2));
    EXPECT_EQ(model->getAllInventoryDataGrouped()["1043_0"], (UserModel::DecorationList { a }));
}

} // namespace
} // namespace tessaly::test
