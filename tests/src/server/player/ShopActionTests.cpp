#include "foundation/NotificationCenter.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/HOGShopSellItemDataAction.h"
#include "server/player/UserInfoAction.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "src/server/player/PlayerFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

constexpr int kBuyId = 7001;
constexpr int kSellId = 7002;

// Each test starts at level 2 with 350 experience, 5000 silver and 50 gold. Level 3 begins at 400,
// so a reply of 420 or 450 crosses a level and one that leaves experience alone does not.
class ShopActionTests : public PlayerFixture {
protected:
    ShopActionTests()
    {
        // Each row is a level, the experience it starts at and its energy cap. The table comes
        // first so that the 350 set below finds a level to belong to.
        useLevels({ { 1, 0, 21 }, { 2, 100, 22 }, { 3, 400, 23 } });
        // With nullptr as the sender the observer hears the notification from whichever action
        // posts it, and the real sender is recorded for the tests to look at.
        m_hidden = NotificationCenter::defaultCenter().observe(HOGShopBuyItemDataAction::kHideMonetizationActivity,
            nullptr, [this](const Notification& note) { hideSenders.push_back(note.sender); });
        player()->setXp(350);
        player()->setIngameCash(5000);
        player()->setRealCash(50);
    }

    void buy(const std::shared_ptr<ActionManagerDelegate>& delegate, Value parameters)
    {
        run(kBuyId, HOGShopBuyItemDataAction::kClassName, delegate, std::move(parameters));
    }

    static Value shop(std::initializer_list<Dictionary::Entry> members) { return typed("ShopVO", members); }

    // Declared before the token, because members are destroyed in reverse order: the token goes
    // first, and the list its callback fills is still there at that moment.
    std::vector<const void*> hideSenders;
    ObserverToken m_hidden;
};

TEST_F(ShopActionTests, ABuySendsSevenArgumentsWithTheDefaultsFilledIn)
{
    struct Case {
        const char* name;
        Value parameters;
        Value sent;
    };
    // The arguments go by position: kind, itemId, qty, loc_x, loc_y, source, sourceMission. The
    // defaults are in the first row. For the placed building the two given cells replace both "-1"
    // entries, while qty "1" and source "store" are filled in. The number 10 is sent as a number,
    // though the default for the same place is a text.
    const Case cases[] = {
        { "nothing given", Value::dictionary(), Value::array({ "1", "0", "1", "-1", "-1", "store", "" }) },
        { "a hint pack", Value::dictionary({ { "kind", "3" }, { "itemId", "12" }, { "qty", "1" } }),
            Value::array({ "3", "12", "1", "-1", "-1", "store", "" }) },
        { "a building placed on purchase",
            Value::dictionary({ { "kind", "1" }, { "itemId", "1201" }, { "loc_x", "6" }, { "loc_y", "7" } }),
            Value::array({ "1", "1201", "1", "6", "7", "store", "" }) },
        { "a scene from a popup, analytics keys not sent",
            Value::dictionary({ { "kind", "6" }, { "itemId", "1005" }, { "source", "LockScenePopUp" },
                { "sourceMission", "1004" }, { "consumeType", "2" }, { "ybl", "8" } }),
            Value::array({ "6", "1005", "1", "-1", "-1", "LockScenePopUp", "1004" }) },
        { "values pass unchanged, numbers too", Value::dictionary({ { "kind", 10 }, { "qty", 2 } }),
            Value::array({ 10, "0", 2, "-1", "-1", "store", "" }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<HeardDelegate>();
        // The calls of earlier cases are not answered and stay held, so the count is taken
        // relative to this point. For the same reason heldCall has to give the newest call, since
        // each case expects different arguments.
        const std::size_t before = heldCount("shop.buyItems");
        buy(delegate, c.parameters);
        ASSERT_EQ(heldCount("shop.buyItems"), before + 1);
        EXPECT_EQ(heldCall("shop.buyItems")->arguments(), c.sent);
        // The static helper must agree with what the running action really sent, so the two can't
        // drift apart.
        EXPECT_EQ(HOGShopBuyItemDataAction::argumentsFor(c.parameters), c.sent);
    }
}

TEST_F(ShopActionTests, ASaleSendsKindAndItemIdAndNothingWithoutThem)
{
    auto delegate = std::make_shared<HeardDelegate>();
    run(kSellId, HOGShopSellItemDataAction::kClassName, delegate,
        Value::dictionary({ { "kind", "1" }, { "itemId", "42" } }));
    ASSERT_NE(heldCall("shop.sellItem"), nullptr);
    EXPECT_EQ(heldCall("shop.sellItem")->arguments(), Value::array({ "1", "42" }));

    // Either key missing is enough to refuse. The action fails its delegate at once, without a
    // call to the server.
    for (Value parameters : { Value::dictionary({ { "kind", "1" } }), Value::dictionary({ { "itemId", "42" } }) }) {
        auto refused = std::make_shared<HeardDelegate>();
        run(kSellId, HOGShopSellItemDataAction::kClassName, refused, parameters);
        EXPECT_EQ(refused->failed.size(), 1u);
    }
    EXPECT_EQ(heldCount("shop.sellItem"), 1u);
    // The one action still running is the first sale, which was not answered. The two refused ones
    // have left the manager.
    EXPECT_EQ(m_actions->runningCount(), 1u);
}

TEST_F(ShopActionTests, TheReplysTotalsReachThePlayerBeforeTheCaller)
{
    // Reads the player's silver when the caller hears of success.
    struct SilverAtCompletion : HeardDelegate {
        std::shared_ptr<UserModel> model;
        // Starts at a value that is neither the 5000 held before nor the 4200 in the reply, so a
        // callback that did not run shows up as -1.
        std::int32_t seen = -1;
        void executionCompletedWithActionId(int actionId, const Value& object) override
        {
            seen = model->ingameCash();
            // Passing the call on keeps the base delegate's list of completions filled, which the
            // checks below rely on.
            HeardDelegate::executionCompletedWithActionId(actionId, object);
        }
    };
    auto delegate = std::make_shared<SilverAtCompletion>();
    delegate->model = player();
    buy(delegate, Value::dictionary({ { "kind", "1" }, { "itemId", "1201" } }));
    // Counting starts after the fixture has set its silver and the purchase has been sent, so only
    // posts caused by the reply are seen.
    int silverPosts = 0;
    auto token = NotificationCenter::defaultCenter().observe(player()->getNotificationNameFromProperties("ingameCash#"),
        nullptr, [&](const Notification&) { ++silverPosts; });
    answer(heldCall("shop.buyItems"),
        { { "dataVO",
            shop({ { "xp", 420 }, { "ingame_cash", 4200 }, { "real_cash", 50 }, { "max_energy", 26 }, { "energy", 20 },
                { "reputation", 45 }, { "thermometer", 2 }, { "goggles", 1 }, { "flash", 3 },
                { "unlocked_items", Value() } }) } });
    ASSERT_EQ(delegate->completed.size(), 1u);
    EXPECT_EQ(delegate->completed[0].first, kBuyId);
    EXPECT_TRUE(delegate->completed[0].second.contains("dataVO")); // the whole reply
    EXPECT_EQ(delegate->seen, 4200);
    // The reply changes many properties, yet a subscriber to silver is told once.
    EXPECT_EQ(silverPosts, 1);
    EXPECT_EQ(player()->reputation(), 45);
    EXPECT_EQ(player()->level(), 3);
    // The experience crossed a level: the player model queued the level-up popup, and its energy
    // refill comes after the reply's energy.
    ASSERT_EQ(m_screens->queued.size(), 1u);
    EXPECT_EQ(m_screens->queued[0].className, "LevelUpPopup");
    // The reply says 20, but 420 experience reaches level 3, whose cap is 23. If the refill ran
    // before the reply's energy was applied, the player would end with 20.
    EXPECT_EQ(player()->energy(), 23);
    EXPECT_EQ(m_actions->runningCount(), 0u);
}

TEST_F(ShopActionTests, UnlockedItemsAndNonPlaceablesAreReplacedOnlyWhenSent)
{
    game()->addUnlockItem(UserUnlockedItemsVO::kTypeMission, 1001);
    // As the checks below show, type 2 unlocks a mission and type 3 a story.
    auto item = [](int type, int id) {
        return typed("UserUnlockedItemsVO", { { "item_type", type }, { "item_id", id } });
    };
    auto crystals = typed("UserNonPlaceableVO", { { "did", "1701" }, { "kind", "11" }, { "count", "4" } });

    buy(std::make_shared<HeardDelegate>(), Value::dictionary());
    // Null for the list and for the payload both mean "not sent": the mission unlocked at the
    // start survives, and no material inventory comes into being.
    answer(
        heldCall("shop.buyItems"), { { "dataVO", shop({ { "unlocked_items", Value() } }) }, { "payload", Value() } });
    EXPECT_TRUE(game()->isMissionUnlocked(1001));
    EXPECT_FALSE(game()->materialInventory());

    buy(std::make_shared<HeardDelegate>(), Value::dictionary());
    answer(heldCall("shop.buyItems"),
        { { "dataVO", shop({ { "unlocked_items", Value::array({ item(2, 1005), item(3, 104) }) } }) },
            { "payload", Value::dictionary({ { "nonplaceable_inventory", Value::array({ crystals }) } }) } });
    // The new list replaces the old one and is not merged with it. It does not name 1001, so that
    // mission is locked again.
    EXPECT_FALSE(game()->isMissionUnlocked(1001));
    EXPECT_TRUE(game()->isMissionUnlocked(1005));
    EXPECT_TRUE(game()->isStoryUnlocked(104));
    ASSERT_NE(game()->getTimeCrystalMaterial(), nullptr);
    EXPECT_EQ(game()->getTimeCrystalMaterial()->count, "4");
}

TEST_F(ShopActionTests, AnUntypedUnlockedItemKeepsItsSceneUnlocked)
{
    // A reply mixing typed and untyped entries: every scene it names stays unlocked.
    buy(std::make_shared<HeardDelegate>(), Value::dictionary());
    // The three entries have different shapes: a typed record, a plain dictionary and an object
    // that carries only its members. The inventory entry is a plain dictionary too. Dropping the
    // untyped ones would lock 1005 and 104, because the list replaces what was held.
    answer(heldCall("shop.buyItems"),
        { { "dataVO",
              shop({ { "unlocked_items",
                  Value::array({ typed("UserUnlockedItemsVO", { { "item_type", 2 }, { "item_id", 1001 } }),
                      Value::dictionary({ { "item_type", 2 }, { "item_id", 1005 } }),
                      Value::object("", Dictionary { { "item_type", 3 }, { "item_id", 104 } }) }) } }) },
            { "payload",
                Value::dictionary({ { "nonplaceable_inventory",
                    Value::array(
                        { Value::dictionary({ { "did", "1701" }, { "kind", "11" }, { "count", "6" } }) }) } }) } });
    EXPECT_TRUE(game()->isMissionUnlocked(1001));
    EXPECT_TRUE(game()->isMissionUnlocked(1005));
    EXPECT_TRUE(game()->isStoryUnlocked(104));
    ASSERT_NE(game()->getTimeCrystalMaterial(), nullptr);
    EXPECT_EQ(game()->getTimeCrystalMaterial()->count, "6");
}

TEST_F(ShopActionTests, GoldSpentIsReportedWithTheLevelBeforeThePurchase)
{
    struct Case {
        const char* name;
        Value parameters;
        bool reported;
    };
    // A report depends on ybl: missing or "0" gives none. In the first row the report's type comes
    // from consumeType, its product from itemId and its ybl from the parameter of that name.
    const Case cases[] = {
        { "gold with a consume type",
            Value::dictionary({ { "kind", "3" }, { "itemId", "21" }, { "ybl", "25" }, { "consumeType", "1" } }), true },
        { "the default: nothing reported", Value::dictionary({ { "kind", "3" }, { "itemId", "21" } }), false },
        { "an explicit zero: nothing reported", Value::dictionary({ { "itemId", "21" }, { "ybl", "0" } }), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the player at 450, which is level 3. Without this the level
        // expected in the report would depend on the order of the cases.
        player()->setXp(350); // level 2
        m_partner->consumed.clear();
        buy(std::make_shared<HeardDelegate>(), c.parameters);
        // The reply moves the player past 400 before the checks run. The report must still say
        // level 2, so the level has to be taken before the reply's totals are applied.
        answer(heldCall("shop.buyItems"), { { "dataVO", shop({ { "xp", 450 } }) } }); // level 3 after
        if (!c.reported) {
            EXPECT_TRUE(m_partner->consumed.empty());
            continue;
        }
        ASSERT_EQ(m_partner->consumed.size(), 1u);
        const auto& report = m_partner->consumed[0];
        EXPECT_EQ(report.type, "1");
        EXPECT_EQ(report.ybl, "25");
        EXPECT_EQ(report.product, "21");
        EXPECT_EQ(report.level, "2");
        // None of the parameters supplies this one; the action fills it in.
        EXPECT_EQ(report.saleType, "0");
    }
}

TEST_F(ShopActionTests, AFailedBuyHidesTheStoreSpinnerOnceAndAnswersAsTheCallerDecided)
{
    struct Case {
        const char* name;
        bool callerHandles;
        std::size_t popups; // the data manager's, when the caller leaves the error to it
    };
    // The flag is the delegate's answer to the failure. True keeps the data manager quiet; false
    // lets it show one popup for the same error.
    const Case cases[] = { { "the caller handles it", true, 0 }, { "the caller leaves it", false, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hideSenders.clear();
        m_popups->clear();
        auto delegate = std::make_shared<HeardDelegate>(c.callerHandles);
        player()->setIngameCash(5000);
        buy(delegate, Value::dictionary({ { "kind", "1" }, { "itemId", "1201" } }));
        answerError(heldCall("shop.buyItems"), 402, "notify");
        // The spinner is hidden whichever way the caller decides, and once per failure. The list
        // was cleared for this case, so a second post would show.
        EXPECT_EQ(hideSenders.size(), 1u);
        EXPECT_NE(hideSenders[0], nullptr); // the action itself
        EXPECT_EQ(delegate->failed.size(), 1u);
        EXPECT_EQ(m_popups->popups().size(), c.popups);
        // A refused purchase must leave the silver as it was, since no totals came back.
        EXPECT_EQ(player()->ingameCash(), 5000);
    }
}

TEST_F(ShopActionTests, ASaleAppliesItsTotalsAndLeavesFailuresToTheDataManager)
{
    auto delegate = std::make_shared<HeardDelegate>(true);
    run(kSellId, HOGShopSellItemDataAction::kClassName, delegate,
        Value::dictionary({ { "kind", "1" }, { "itemId", "3" } }));
    // Only two totals are sent. The ones left out, such as gold, keep what the player already had.
    answer(heldCall("shop.sellItem"), { { "dataVO", shop({ { "ingame_cash", 5100 }, { "reputation", 28 } }) } });
    EXPECT_EQ(player()->ingameCash(), 5100);
    EXPECT_EQ(player()->reputation(), 28);
    EXPECT_EQ(player()->realCash(), 50); // not in the reply
    EXPECT_EQ(delegate->completed.size(), 1u);

    // Even a caller that handles the error does not stop the data manager's popup.
    run(kSellId, HOGShopSellItemDataAction::kClassName, delegate,
        Value::dictionary({ { "kind", "1" }, { "itemId", "99" } }));
    // The delegate was made to handle errors and still hears of the failure, but one popup is
    // shown all the same. This is where a sale differs from a purchase, for which the same answer
    // would suppress it.
    answerError(heldCall("shop.sellItem"), 410, "notify");
    EXPECT_EQ(delegate->failed.size(), 1u);
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::ByClassName), 1u);
    // The notification that hides the store's spinner belongs to buying; a failed sale does not
    // post it.
    EXPECT_TRUE(hideSenders.empty());
}

TEST_F(ShopActionTests, TheUserRefreshAppliesTheRecordAndTheServerTime)
{
    auto delegate = std::make_shared<HeardDelegate>();
    // Marked as visible before the reply arrives; with this screen showing, the refresh is
    // expected to start the daily bonus once.
    m_screens->visible.insert("NewsPaperController");
    m_actions->execute<UserInfoAction>(5, delegate);
    ASSERT_NE(heldCall("user.getVO"), nullptr);
    EXPECT_EQ(heldCall("user.getVO")->arguments(), Value::array());
    // The record carries its own last_login_date of 5. It differs from the reply's server time so
    // that the check below can tell which of the two was applied last.
    answer(heldCall("user.getVO"),
        { { "payload",
            Value::dictionary({ { "user",
                typed("UserVO",
                    { { "uid", "10001" }, { "xp", 450 }, { "ingame_cash", "4800" },
                        { "last_login_date", "5" } }) } }) } });
    EXPECT_EQ(player()->ingameCash(), 4800);
    EXPECT_EQ(player()->xp(), 450);
    EXPECT_EQ(player()->lastLoginDate(), 1300000500); // the reply's server time wins
    EXPECT_EQ(m_screens->dailyBonusInits, 1);
    EXPECT_EQ(delegate->completed.size(), 1u);

    // A reply without a user record changes nothing but the login time.
    m_actions->execute<UserInfoAction>(5, delegate);
    // The caller is still told of success when the payload holds no user, so the delegate's count
    // goes up to 2.
    answer(heldCall("user.getVO"), { { "payload", Value::dictionary() } });
    EXPECT_EQ(player()->ingameCash(), 4800);
    EXPECT_EQ(player()->xp(), 450);
    EXPECT_EQ(delegate->completed.size(), 2u);
}

TEST_F(ShopActionTests, TheEnvelopesQuestProgressLeavesMissingCountersAlone)
{
    buy(std::make_shared<HeardDelegate>(), Value::dictionary());
    // The shop totals are empty, so the 420 can only come from the quest record beside them. Its
    // null energy and the silver and gold it does not mention must not be read as zero.
    answer(heldCall("shop.buyItems"),
        { { "dataVO", shop({}) },
            { "questVOs",
                typed("QuestProgressVO", { { "xp", "420" }, { "energy", Value() }, { "new_quests", Value() } }) } });
    EXPECT_EQ(player()->xp(), 420);
    EXPECT_EQ(player()->ingameCash(), 5000);
    EXPECT_EQ(player()->realCash(), 50);
}

} // namespace
} // namespace tessaly::test
