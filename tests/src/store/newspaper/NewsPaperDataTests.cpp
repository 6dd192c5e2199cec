/*
 * Covers what becomes of a newspaper reply: how single records decode, which days and featured
 * items the manager stores, and what a failed load leads to. Most cases build a reply with the
 * fixture's helpers, answer the held load through loadWith and then read the manager's
 * dictionaries, which are filled by the time that call returns. Days are stored by day id,
 * featured items by type and then by item id. The last two cases go on to the popup, which opens
 * after a successful load.
 */
#include "NewsPaperFixture.h"

#include "amf/KeyedDecoder.h"
#include "server/vo/MissionVO.h"
#include "shell/IMainViewController.h"
#include "store/GetNewsPaperDataAction.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Adds nothing to the fixture; the empty subclass gives these cases a suite name of their own.
class NewsPaperData : public NewsPaperFixture { };

TEST(NewsPaperRecords, DayAndFeaturedItemAreReadByKey)
{
    // The input types are crossed: the text "3" must come out as the number 3, and the number 300
    // as the text "300".
    const DailyBonusVO record(KeyedDecoder(
        Value::dictionary({ { "dayId", Value("3") }, { "rewardType", "silver" }, { "rewardValue", Value(300) } })));
    EXPECT_EQ(record.dayId, 3);
    EXPECT_EQ(record.rewardType.value_or(""), "silver");
    EXPECT_EQ(record.rewardValue.value_or(""), "300");

    // The definition is a plain dictionary here, not a ready record, so mission() has to decode it
    // before a name can be read.
    const FeaturedItemVO item(KeyedDecoder(Value::dictionary({ { "priority", Value(2) }, { "itemType", Value(1) },
        { "itemID", "104" }, { "itemDefinition", Value::dictionary({ { "name", "lantern" } }) } })));
    EXPECT_EQ(item.priority, 2);
    EXPECT_EQ(item.itemType.value_or(""), "1");
    ASSERT_TRUE(item.mission());
    EXPECT_EQ(item.mission()->name.value_or(""), "lantern");
    EXPECT_EQ(item.mission(), item.mission()) << "decoded once, shared by every reader";
}

// The start-up hears of the load before the records are read, the days land under their own ids,
// and a day missing under its key is skipped rather than stored empty.
TEST_F(NewsPaperData, TheStartUpGoesOnFirstAndDaysLandUnderTheirOwnIds)
{
    // 99 is more than the reply can store, so the 0 expected below also proves that the callback
    // ran.
    std::size_t daysWhenPosted = 99;
    // The callback writes to a local by reference. That holds because the report comes inside
    // loadWith, while the local is still alive.
    onReport = [&] { daysWhenPosted = newsManager()->dailyBonusDict().size(); };
    // Five entries keyed "1" to "5"; the one under "2" describes day 3, and "4" is missing.
    const Value days = Value::dictionary(
        { { "1", day(1, 100) }, { "2", day(3, 300) }, { "3", day(2, 200) }, { "5", day(5, 1) }, { "6", day(4, 400) } });
    loadWith(replyOf(days, Value()));
    EXPECT_EQ(daysWhenPosted, 0u);
    EXPECT_EQ(startupReports, 1);
    const auto& dict = newsManager()->dailyBonusDict();
    // A record of five entries is read under "1" to "5": "4" is missing, "6" is past its count.
    EXPECT_EQ(dict.size(), 4u);
    // Day 4 is described only by the entry under "6", so finding it here would mean the reader had
    // gone past the count of five.
    EXPECT_FALSE(dict.count("4"));
    for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>> {
             { "1", "100" }, { "2", "200" }, { "3", "300" }, { "5", "1" } }) {
        // The assertion ends the test on a missing key, before at() would throw.
        ASSERT_TRUE(dict.count(key)) << key;
        EXPECT_EQ(dict.at(key)->rewardValue.value_or(""), expected) << key;
        // Key "2" must hold day 2, which arrived under "3": the record's own id decides, not the
        // key in the reply.
        EXPECT_EQ(std::to_string(dict.at(key)->dayId), key);
    }
    EXPECT_TRUE(newsManager()->hasData());
}

TEST_F(NewsPaperData, DecorationsAreFeaturedOnlyForGoldAloneFromTheFirstLevels)
{
    // The third row is the rounding case: 1 gold times 0.4 gives 0.4, which must not drop to 0 and
    // count as free. Its unlock level is "0", so levels 0 and 1 both pass while 2 does not.
    struct Case {
        const char* name;
        std::string gold, silver, unlockCost, unlockLevel;
        double multiplier; // the player's gold price factor
        bool featured;
    } cases[] = {
        { "gold only", "5", "0", "0", "1", 1, true },
        { "gold scales to 0", "0", "0", "0", "1", 1, false },
        { "a scaled price of 0.4 counts as 1", "1", "0", "0", "0", 0.4, true },
        { "a silver price as well", "5", "500", "0", "1", 1, false },
        { "an unlock cost", "5", "0", "3", "1", 1, false },
        { "unlock level 2", "5", "0", "0", "2", 1, false },
    };
    // A fresh id for each row, 7001 to 7006, so the catalogue check at the end cannot be met by a
    // decoration from an earlier row.
    int did = 7001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a manager that has loaded nothing yet, and a list of started actions
        // without the previous row's load in it.
        storeSession().releaseNewsPaperManager();
        HeldAction::started().clear();
        // Set before the reply is answered, because the price is judged with this factor while the
        // items are being stored.
        user()->setPrices(Value::dictionary({ { "value", Value(c.multiplier) } }));
        auto made = decoration(std::to_string(did), c.gold);
        made->ingame_cash_cost = c.silver;
        made->unlock_cost = c.unlockCost;
        made->unlock_level = c.unlockLevel;
        // The outer key "a" plays no part in the lookup below, which goes by type "2" and then by
        // the decoration's id.
        loadWith(replyOf(
            Value(), Value::dictionary({ { "a", featured("2", made->did.value(), 3, decorationValue(made)) } })));
        const auto& items = newsManager()->featuredItemsDict();
        // Both levels are checked with count first: a type from which nothing was kept may have no
        // entry, and at() would throw.
        const bool stored = items.count("2") && items.at("2").count(*made->did);
        EXPECT_EQ(stored, c.featured);
        EXPECT_TRUE(game()->getDecorationWithDid(did)) << "every featured decoration reaches the catalogue";
        ++did;
    }
}

TEST_F(NewsPaperData, ScenesAreFeaturedOnlyWhilePremiumAndLocked)
{
    // Unlocked before the load, so entry "d" is turned away for this reason alone; its reputation
    // and cost match those of "a".
    unlock(UserUnlockedItemsVO::kTypeMission, 8103);
    // "a" meets every condition: reputation 0, a cost of 8 and still locked. "b" asks for 40
    // reputation, "c" costs 0, "d" is unlocked already, and "e" is a fitting scene under type "3".
    const Value featuredItems = Value::dictionary({
        { "a", featured("1", "8101", 2, premiumScene("8101", "premium")) },
        { "b", featured("1", "8102", 2, premiumScene("8102", "needs_reputation", 40)) },
        { "c", featured("1", "8104", 2, premiumScene("8104", "no_cost", 0, "0")) },
        { "d", featured("1", "8103", 2, premiumScene("8103", "unlocked")) },
        { "e", featured("3", "8105", 1, premiumScene("8105", "other_type")) },
    });
    loadWith(replyOf(Value(), featuredItems));
    const auto& items = newsManager()->featuredItemsDict();
    ASSERT_TRUE(items.count("1"));
    EXPECT_EQ(items.at("1").size(), 1u);
    EXPECT_TRUE(items.at("1").count("8101"));
    EXPECT_FALSE(items.count("3")) << "an unknown type is ignored";
}

TEST_F(NewsPaperData, TheSameTypeAndIdTwiceLeaveOneAndRemovingAMissionTakesEverySceneOfItsName)
{
    // Before anything was featured there is nothing to remove.
    MissionVO lantern;
    // The name is enough. No mid is set, so the removal below can match 8201 and 8202 only by
    // their shared name.
    lantern.name = "lantern";
    newsManager()->removeMission(lantern);
    EXPECT_TRUE(newsManager()->featuredItemsDict().empty());

    // "a" and "b" share type and id but differ in priority, 1 and 5, which tells afterwards which
    // of them was kept.
    const Value featuredItems = Value::dictionary({
        { "a", featured("2", "7100", 1, decorationValue(decoration("7100"))) },
        { "b", featured("2", "7100", 5, decorationValue(decoration("7100", "9"))) },
        { "c", featured("1", "8201", 2, premiumScene("8201", "lantern")) },
        { "d", featured("1", "8202", 2, premiumScene("8202", "lantern")) },
        { "e", featured("1", "8203", 2, premiumScene("8203", "riddle")) },
    });
    loadWith(replyOf(Value(), featuredItems));
    // Held by reference, so the removal below shows through the same variable.
    auto& items = newsManager()->featuredItemsDict();
    ASSERT_EQ(items.at("2").size(), 1u);
    EXPECT_EQ(items.at("2").at("7100")->priority, 5) << "the later entry replaces the earlier";
    newsManager()->removeMission(lantern);
    ASSERT_EQ(items.at("1").size(), 1u);
    EXPECT_TRUE(items.at("1").count("8203"));
    EXPECT_EQ(items.at("2").size(), 1u) << "decorations stay";
}

TEST_F(NewsPaperData, LaunchingTwiceLeavesOneNewspaper)
{
    loadNewsTexts({ "gold", "send_gift", "send_gift" });
    // The load must succeed before the first launch, since a launch without data opens nothing.
    loadWith(replyOf(Value(), Value()));
    auto first = openPopup();
    ASSERT_TRUE(first);
    auto second = openPopup();
    ASSERT_TRUE(second);
    // Holding the first popup keeps its address from being reused, so the comparison really tells
    // two objects apart.
    EXPECT_NE(first, second) << "the open newspaper is replaced";
    EXPECT_TRUE(first->isClosed()) << "the replaced one hears nothing more";
    EXPECT_EQ(m_views->openPopupNames(), std::vector<std::string> { NewsPaperController::kClassName });
    EXPECT_EQ(newsManager()->newsPaper(), second);
    // The list of names could be right while the old view still lay in the popup layer, so the
    // views are counted as well.
    int shown = 0;
    for (const auto& view : m_views->popupLayer()->subviews())
        shown += view->accessibilityIdentifier() == "NewsPaper" ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

// A failed load lets the start-up go on without a newspaper; it is asked for again at the next
// return to the foreground, and only a load that succeeded opens one.
TEST_F(NewsPaperData, AFailedLoadLetsTheGameStartAndIsAskedAgainInTheForeground)
{
    loadNewsTexts({ "gold", "send_gift", "send_gift" });
    // Called directly rather than through loadWith, which would answer with success.
    newsManager()->loadNewsPaperData(report());
    auto load = held(GetNewsPaperDataAction::kClassName);
    ASSERT_TRUE(load);
    EXPECT_TRUE(load->fail(Value::dictionary({ { "errorVO", Value::dictionary({ { "action", "notify" } }) } })))
        << "claimed: the error never ends the game";
    EXPECT_EQ(startupReports, 1);
    EXPECT_TRUE(newsManager()->dailyBonusDict().empty());
    EXPECT_FALSE(openPopup()) << "no newspaper without its data";

    // This retry is started by the notification and is given no new report, so the start-up count
    // has to stay at 1.
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    auto again = held(GetNewsPaperDataAction::kClassName);
    ASSERT_TRUE(again);
    EXPECT_EQ(newsManager()->loadsSent(), 2);
    // An error without content must leave the manager just as ready to ask again.
    again->fail(Value::dictionary({}));
    EXPECT_EQ(startupReports, 1) << "the start-up hears of it once";

    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    auto third = held(GetNewsPaperDataAction::kClassName);
    ASSERT_TRUE(third);
    third->success(replyOf(Value::dictionary({ { "1", day(1, 100) } }), Value()));
    EXPECT_EQ(startupReports, 1);
    EXPECT_EQ(newsManager()->dailyBonusDict().size(), 1u);
    EXPECT_TRUE(openPopup());
    // Three loads so far: the start-up one and two retries. A fourth return to the foreground must
    // not add to them.
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    EXPECT_EQ(newsManager()->loadsSent(), 3) << "once loaded, never asked again";
}

} // namespace
} // namespace tessaly::test
