/*
 * Drives the daily bonus strip from stored player state through a tile press to the server's
 * reply, then checks what changed. A test sets the streak and the seconds since the last
 * collection, builds a strip, presses a tile, and answers the call held by the fixture, so the
 * state between press and reply can be inspected. Player, settings, microblog client and rating
 * prompt are reached as shared state, which is why tests reset them between rounds. The marker
 * file has to be in place before a strip is built wherever the rating question must stay away.
 */
#include "DailyBonusFixture.h"

#include "foundation/FileUtils.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "services/AppRatingPrompt.h"
#include "services/MicroblogClient.h"
#include "store/DailyBonusController.h"
#include "store/DailyBonusCountAction.h"
#include "store/DailyBonusRatingPrompt.h"
#include "store/DailyBonusTile.h"
#include "store/StoreRegistration.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using C = DailyBonusController;
// The moment of the last collection in these tests. It leaves room in 32 bits: the latest time
// used, kStamp + 90001, is 1300090001, below the limit of 2147483647.
constexpr int kStamp = 1300000000;

// A text of the strip as the strip looks it up.
std::string stripText(const char* key)
{
    // A key without a text yields the key itself, so a comparison does not depend on the text
    // being present.
    return UITextManager::getUITextByKey(key, C::kTextClass).value_or(key);
}

// Adds the daily bonus steps to the shared fixture: setting a streak, building a strip, marking
// the app as rated and collecting day 2.
class DailyBonusTests : public DailyBonusFixture {
protected:
    // The microblog client is shared by the whole process, so it is cleared both before and after
    // a test; posts left in it would otherwise be counted by the next one.
    DailyBonusTests()
    {
        registerStoreActions(*m_actions);
        useFiveDays();
        MicroblogClient::sharedInstance()->clear();
    }
    ~DailyBonusTests() override { MicroblogClient::sharedInstance()->clear(); }

    // Elapsed time is expressed by two stored values, the collection stamp and the login date, and
    // not by moving the clock. With 90000 the login lies 25 hours after the collection.
    void setStreak(int streak, std::int64_t sinceLastCollection)
    {
        player()->setComeBackCount(streak);
        player()->setDailyBonusStamp(kStamp);
        player()->setLastLoginDate(static_cast<std::int32_t>(kStamp + sinceLastCollection));
    }

    // Asks for the view before returning, so callers get a controller whose view exists. The check
    // is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<DailyBonusController> strip(bool pad = true)
    {
        auto controller = std::make_shared<DailyBonusController>(NewsPaperStripContext { {}, nullptr, pad, m_views });
        EXPECT_NE(controller->view(), nullptr);
        return controller;
    }

    // Writes an empty file, as its presence alone is what counts. A failing ASSERT leaves this
    // helper but not the test that called it.
    void markRated()
    {
        ASSERT_TRUE(
            writeFileAtomically(home.root() / "caches" / DailyBonusRatingPrompt::kRatingFile, std::string_view()));
    }
    bool rated() const { return fileExists(home.root() / "caches" / DailyBonusRatingPrompt::kRatingFile); }

    // Null when no such popup is open, which the tests use to see that it has closed. Callers that
    // watch lifetimes must not store the result, since it shares ownership of the popup.
    std::shared_ptr<GenericPopUp> collectedPopup()
    {
        return std::dynamic_pointer_cast<GenericPopUp>(m_views->getPopupIfOpen(GenericPopUp::kClassName));
    }

    // Collects day 2 of a streak of 1 and answers with the server's user entity.
    std::shared_ptr<DailyBonusController> collectDayTwo()
    {
        // 25 hours after the collection a streak of 1 is still alive and ready, so the tile at
        // index 1 is the collectable one.
        setStreak(1, 90000);
        auto controller = strip();
        controller->dailyBonusTiles[1]->collectionButtonPress();
        answer(heldCall(DailyBonusCountAction::kCommand),
            { { "dataVO",
                Value::dictionary({ { "user_entity",
                    typed("UserEntity",
                        { { "ingame_cash", 1200 }, { "come_back_count", 2 },
                            { "daily_bonus_timestamp", kStamp + 90000 },
                            { "last_login_date", kStamp + 90000 } }) } }) } });
        // Handed back so that the caller decides how long the controller, and with it the strip's
        // hold on its tiles, lasts.
        return controller;
    }
};

// The readiness rule and the statuses it leads to, with the days until the mystery gift.
TEST_F(DailyBonusTests, ReadinessPicksTheStreakAndEachDaysStatus)
{
    markRated();
    // Short names keep the table below readable: one letter for an ordinary day's status, two
    // beginning with M for those of the mystery gift.
    constexpr int R = C::STATUS_READY_TO_BE_COLLECTED, T = C::STATUS_COLLECT_TOMORROW, D = C::STATUS_DAYS_LEFT,
                  K = C::STATUS_COMPLETED, ML = C::STATUS_MYSTERY_LOCKED, MU = C::STATUS_MYSTERY_UNLOCKED,
                  MC = C::STATUS_MYSTERY_LOCKED_COLLECT;
    // One row gives the stored streak and elapsed seconds, followed by what the strip must make of
    // them. The expected streak can differ from the stored one, because a lapsed or finished
    // streak is cut back first.
    struct Case {
        int streak;
        std::int64_t since;
        int expectedStreak;
        bool ready;
        C::Statuses statuses;
        int mysteryIn; // days until the fifth day
    };
    // The rows sit on the limits. At 82800 s (23 h) nothing is ready, at 82801 s it is. A streak
    // of 3 survives 100000 s but drops to 1 at 169200 s (47 h), making day 2 collectable. A full
    // streak of 5 starts over from 0 once ready, and shows the unlocked gift until then.
    const Case cases[] = {
        { 0, 0, 0, true, { R, T, D, D, ML }, 4 },
        { 2, 82800, 2, false, { K, K, T, D, ML }, 3 },
        { 3, 100000, 3, true, { K, K, K, R, ML }, 1 },
        { 3, 169200, 1, true, { K, R, T, D, ML }, 3 },
        { 5, 82801, 0, true, { R, T, D, D, ML }, 4 },
        { 5, 82800, 5, false, { K, K, K, K, MU }, 0 },
        { 4, 90000, 4, true, { K, K, K, K, MC }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "streak " << c.streak << ", " << c.since << " s since");
        setStreak(c.streak, c.since);
        auto controller = strip();
        EXPECT_EQ(controller->bonusStreak, c.expectedStreak);
        EXPECT_EQ(controller->dailyBonusReadyToBeCollected, c.ready);
        EXPECT_EQ(controller->statuses, c.statuses);
        // A collectable or unlocked gift has no countdown, so its 0 in the table goes unchecked.
        // When ready, the count is 4 minus the streak: streak 3 gives 1. When not ready one more
        // day is added: streak 2 gives 3.
        if (c.statuses[4] == ML) {
            EXPECT_EQ(C::daysUntil(4, controller->bonusStreak, c.ready), c.mysteryIn);
        }
        // Exactly the collectable day offers an enabled, blinking button.
        for (int k = 0; k < C::kDays; ++k) {
            const auto& tile = controller->dailyBonusTiles[std::size_t(k)];
            ASSERT_TRUE(tile);
            const bool collectable = c.statuses[std::size_t(k)] == R || c.statuses[std::size_t(k)] == MC;
            EXPECT_EQ(tile->getBonusButton->isEnabled(), collectable) << "day " << k + 1;
            EXPECT_EQ(tile->isBlinking(), collectable) << "day " << k + 1;
            // The check mark belongs to days already collected, and an unlocked mystery gift
            // counts as one of them.
            EXPECT_EQ(tile->checkIcon->isHidden(), c.statuses[std::size_t(k)] != K && c.statuses[std::size_t(k)] != MU);
        }
    }
    // The day texts: the mystery gift's tile reads "tomorrow" when it is one day off.
    setStreak(3, 100000);
    // A ready streak of 3 leaves day 4 to collect now, so the fifth day is 4 - 3 = 1 day away.
    EXPECT_EQ(strip()->dailyBonusTiles[4]->bonusTitleText->text(), stripText("tomorrow"));
}

// The newspaper's entries are keyed by the day as text, counted from one, while the tiles are
// indexed from zero: erasing "3" empties the tile at index 2.
TEST_F(DailyBonusTests, AmountsComeFromTheNewspaperAndADayWithoutEntryShowsZero)
{
    markRated();
    NewsPaperManager::sharedInstance()->dailyBonusDict().erase("3");
    // Four digits, so that the grouping of thousands shows: "1500" must come out as "1,500".
    NewsPaperManager::sharedInstance()->dailyBonusDict()["4"]->rewardValue = "1500";
    setStreak(0, 0);
    auto controller = strip();
    EXPECT_EQ(controller->dailyBonusTiles[1]->bonusText->text(), "200");
    EXPECT_EQ(controller->dailyBonusTiles[2]->bonusText->text(), "0");
    EXPECT_EQ(controller->dailyBonusTiles[3]->amountText, "1,500");
    // The day line shows only on the iPad.
    EXPECT_FALSE(controller->dailyBonusTiles[0]->dayText->isHidden());
    // The second strip is a temporary that lives until the end of this statement, long enough for
    // its tile to be read.
    EXPECT_TRUE(strip(false)->dailyBonusTiles[0]->dayText->isHidden());
}

TEST_F(DailyBonusTests, CollectingSendsTheDayUnderItsOverlayAndAppliesTheReplyInOneEdit)
{
    markRated();
    setStreak(1, 90000);
    // A known starting amount. The reply carries the new total of 1200 and not the gain of 200, so
    // the purse must be replaced and not added to.
    player()->setIngameCash(1000);
    auto controller = strip();
    auto tile = controller->dailyBonusTiles[1];
    ASSERT_TRUE(tile->isBlinking());
    // The highlight blinks every 0.3 s.
    const bool before = tile->frame2Btn->isHidden();
    // One interval flips the highlight and a second one flips it back, which tells a repeating
    // blink from a single change.
    advance(0.3);
    EXPECT_NE(tile->frame2Btn->isHidden(), before);
    advance(0.3);
    EXPECT_EQ(tile->frame2Btn->isHidden(), before);

    tile->collectionButtonPress();
    // While the call is unanswered the button is hidden and the overlay is up, so the same day
    // cannot be pressed again from this tile.
    EXPECT_TRUE(tile->getBonusButton->isHidden());
    EXPECT_FALSE(tile->isBlinking());
    EXPECT_NE(popupLayerView(DailyBonusTile::kOverlayTag), nullptr);
    EXPECT_EQ(sounds.back(), "Collect");
    auto call = heldCall(DailyBonusCountAction::kCommand);
    ASSERT_NE(call, nullptr);
    // The day travels as text and is counted from one, so the tile at index 1 sends "2".
    EXPECT_EQ(call->arguments(), Value::array({ Value("u7"), Value("2") }));

    // Counts how often observers of the silver amount are told. The reply changes several player
    // fields, yet the silver must be announced exactly once.
    int silverNotes = 0;
    auto token = NotificationCenter::defaultCenter().observe(player()->getNotificationNameFromProperties("ingameCash"),
        nullptr, [&](const Notification&) { ++silverNotes; });
    answer(call,
        { { "dataVO",
            Value::dictionary({ { "user_entity",
                typed("UserEntity",
                    { { "ingame_cash", 1200 }, { "come_back_count", 2 }, { "daily_bonus_timestamp", kStamp + 90000 },
                        { "last_login_date", kStamp + 90001 } }) } }) } });
    // The reply's login date is one second later than its bonus stamp, so the checks below would
    // notice the two being swapped.
    EXPECT_EQ(silverNotes, 1);
    EXPECT_EQ(player()->ingameCash(), 1200);
    EXPECT_EQ(player()->comeBackCount(), 2);
    EXPECT_EQ(player()->dailyBonusStamp(), kStamp + 90000);
    EXPECT_EQ(player()->lastLoginDate(), kStamp + 90001);
    EXPECT_EQ(popupLayerView(DailyBonusTile::kOverlayTag), nullptr);
    EXPECT_EQ(tile->bonusTitleText->text(), stripText("completed"));
    EXPECT_FALSE(tile->checkIcon->isHidden());

    const Value* popup = lastOpened(GenericPopUp::kClassName);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ((*popup)["style"], Value(5));
    // The spaces around the amount matter: without them the new total, 1200, would match as well.
    EXPECT_NE((*popup)["message"].asString().find(" 200 "), std::string::npos);
    EXPECT_EQ((*popup)["messageTextAlignment"], Value("1"));
    EXPECT_EQ((*popup)["local_image"], Value("coins.png"));
    EXPECT_EQ(popup->find("popupSize"), nullptr); // only small off the iPad
    // These entries must be present, whatever their values, for the popup to have its title, both
    // buttons and the tile that answers them.
    for (const char* key : { "title", "LeftButtonText", "RightButtonText", "Delegate" })
        EXPECT_NE(popup->find(key), nullptr) << key;
}

TEST_F(DailyBonusTests, TheCollectedPopupIsSmallOffTheIpad)
{
    markRated();
    // The strip in collectDayTwo() is still built with its pad flag set, so the popup's size
    // follows the device setting and not the strip's own flag.
    ProgramSettings::setIsPadDevice(false);
    collectDayTwo();
    const Value* popup = lastOpened(GenericPopUp::kClassName);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ((*popup)["popupSize"], Value("small"));
}

TEST_F(DailyBonusTests, AFailedCollectTakesTheOverlayAwayAndGivesTheButtonBack)
{
    markRated();
    setStreak(1, 90000);
    auto controller = strip();
    auto tile = controller->dailyBonusTiles[1];
    tile->collectionButtonPress();
    // The server's error asks for a notification, which would normally lead to a popup. After it
    // the tile must be back in its pressable state, so the player can try again.
    answerError(heldCall(DailyBonusCountAction::kCommand), 400, "notify");
    EXPECT_EQ(popupLayerView(DailyBonusTile::kOverlayTag), nullptr);
    EXPECT_FALSE(tile->getBonusButton->isHidden());
    EXPECT_TRUE(tile->getBonusButton->isEnabled());
    // Claimed by the tile: no central error popup.
    EXPECT_EQ(lastOpened(GenericPopUp::kClassName), nullptr);
}

TEST_F(DailyBonusTests, TheFifthDayPutsTheGiftInTheInventoryAndLeavesSilverAlone)
{
    markRated();
    // A streak of 4 makes the tile at index 4 the collectable one, and its call carries day "5".
    setStreak(4, 90000);
    player()->setIngameCash(1000);
    auto controller = strip();
    auto tile = controller->dailyBonusTiles[4];
    ASSERT_EQ(controller->statuses[4], C::STATUS_MYSTERY_LOCKED_COLLECT);
    tile->collectionButtonPress();
    EXPECT_EQ(heldCall(DailyBonusCountAction::kCommand)->arguments(), Value::array({ Value("u7"), Value("5") }));
    // The reply holds an absurd silver total to prove that it is ignored on the gift day, while
    // the streak from the same entity is applied. The gift comes in two records: museum_deco is
    // the owned piece, deco_vo the definition it refers to, joined by the did "1001".
    answer(heldCall(DailyBonusCountAction::kCommand),
        { { "dataVO",
            Value::dictionary(
                { { "user_entity",
                      typed("UserEntity",
                          { { "ingame_cash", 99999 }, { "come_back_count", 5 },
                              { "daily_bonus_timestamp", kStamp + 90000 }, { "last_login_date", kStamp + 90000 } }) },
                    { "museum_deco", typed("MuseumDecorationVO", { { "mdid", 77 }, { "did", "1001" } }) },
                    { "deco_vo",
                        typed("DecorationVO",
                            { { "did", "1001" }, { "name", "deco_stone_lantern" }, { "kind", "8" },
                                { "resource_path", "deco_stone_lantern" } }) } }) } });
    EXPECT_EQ(player()->ingameCash(), 1000);
    EXPECT_EQ(player()->comeBackCount(), 5);
    // The definition is looked up by number although the reply sent it as text, so it has been
    // converted and registered with the game.
    ASSERT_NE(game()->getDecorationWithDid(1001), nullptr);
    const Value* sent = lastOpened("SentToInventory");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ((*sent)["isDailyBonus"], Value(true));
    EXPECT_NE((*sent)["decoration"].recordAs<DecorationVO>(), nullptr);
    // The gift is announced by the inventory popup, which replaces the collected popup of the
    // other days.
    EXPECT_EQ(lastOpened(GenericPopUp::kClassName), nullptr);
    EXPECT_EQ(player()->getInventoryDataWithDid(Value("1001")).size(), 1u);
}

// A fifth day answered without its gift still moves the streak on, adds nothing, opens nothing.
TEST_F(DailyBonusTests, AFifthDayWithoutItsGiftOnlyMovesTheStreak)
{
    markRated();
    // Takes away one of the two gift records at a time: a piece without its definition is as
    // useless as a definition without its piece.
    for (const char* missing : { "museum_deco", "deco_vo" }) {
        SCOPED_TRACE(missing);
        // The list of opened popups is emptied for each round, otherwise the final check could see
        // those of the round before.
        opened.clear();
        setStreak(4, 90000);
        auto controller = strip();
        controller->dailyBonusTiles[4]->collectionButtonPress();
        Dictionary data { { "user_entity",
                              typed("UserEntity",
                                  { { "come_back_count", 5 }, { "daily_bonus_timestamp", kStamp + 90000 },
                                      { "last_login_date", kStamp + 90000 } }) },
            { "museum_deco", typed("MuseumDecorationVO", { { "mdid", 78 }, { "did", "1001" } }) },
            { "deco_vo", typed("DecorationVO", { { "did", "1001" }, { "name", "deco_stone_lantern" } }) } };
        data.remove(missing);
        answer(heldCall(DailyBonusCountAction::kCommand), { { "dataVO", Value(std::move(data)) } });
        EXPECT_EQ(player()->comeBackCount(), 5);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(popupLayerView(DailyBonusTile::kOverlayTag), nullptr);
    }
}

// The collected popup's answers, by button and edition.
TEST_F(DailyBonusTests, TheCollectedPopupAnswersEachButton)
{
    markRated();
    // The logged-in flag and the edition are inputs along with the button; the remaining fields
    // say whether the popup closes, how many posts or previews result, and whether the login popup
    // appears.
    struct Case {
        const char* edition;
        int button;
        bool loggedIn;
        bool closes;
        std::size_t microblogPosts, wallPosts, previews;
        bool socialPopup;
    };
    // Button 10002 shares: with a login it posts once, to the microblog for zh_cn/ and to the wall
    // for zh_tw/, and closes. Without a login it opens the social popup and leaves the collected
    // one standing. 10005 shows a preview without closing, and 10003 changes nothing.
    const Case cases[] = {
        { "zh_cn/", 10001, false, true, 0, 0, 0, false },
        { "zh_cn/", 10002, true, true, 1, 0, 0, false },
        { "zh_cn/", 10002, false, false, 0, 0, 0, true },
        { "zh_tw/", 10002, true, true, 0, 1, 0, false },
        { "zh_tw/", 10002, false, false, 0, 0, 0, true },
        { "zh_cn/", 10004, false, true, 0, 0, 0, false },
        { "zh_cn/", 10005, false, false, 0, 0, 1, false },
        { "zh_cn/", 10003, false, false, 0, 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edition << " button " << c.button << " logged in " << c.loggedIn);
        ProgramSettings::setLanguageFolder(c.edition);
        MicroblogClient::sharedInstance()->clear();
        // Both services get the same login state, so the edition alone decides which of them
        // receives the post.
        MicroblogClient::sharedInstance()->setLoggedIn(c.loggedIn);
        postHost->loggedIn = c.loggedIn;
        postHost->posts.clear();
        postHost->previews.clear();
        sounds.clear();
        auto controller = collectDayTwo();
        auto popup = collectedPopup();
        ASSERT_NE(popup, nullptr);
        // The tile is the popup's delegate, so the answer is given to it directly, with the
        // button's id and the popup it came from.
        controller->dailyBonusTiles[1]->onButtonClick(nullptr, c.button, *popup);
        EXPECT_EQ(collectedPopup() == nullptr, c.closes);
        EXPECT_EQ(MicroblogClient::sharedInstance()->posts().size(), c.microblogPosts);
        EXPECT_EQ(postHost->posts.size(), c.wallPosts);
        EXPECT_EQ(postHost->previews.size(), c.previews);
        EXPECT_EQ(lastOpened("SocialPopUp") != nullptr, c.socialPopup);
        if (c.button == 10004) {
            EXPECT_EQ(sounds.back(), "WindowClosed");
        }
        // Rows that leave a popup standing would spoil the next one, whose own collection opens
        // another, so whatever remains is closed here.
        if (auto open = collectedPopup())
            open->close();
        m_views->closePopup("SocialPopUp");
        opened.clear();
    }
}

TEST_F(DailyBonusTests, AnOpenCollectedPopupKeepsItsTileUntilItClosesHoweverItCloses)
{
    markRated();
    auto controller = collectDayTwo();
    // A weak pointer watches the tile without keeping it. Once the controller is gone, the open
    // popup is what still holds it, because a button may yet be pressed.
    std::weak_ptr<DailyBonusTile> tile = controller->dailyBonusTiles[1];
    controller.reset();
    ASSERT_FALSE(tile.expired()); // the popup still waits for its answer
    ASSERT_NE(collectedPopup(), nullptr);
    // Works on a temporary pointer. A named one would keep the popup, and through it the tile,
    // alive past the pump below.
    collectedPopup()->close(); // not through one of the tile's buttons
    EXPECT_EQ(collectedPopup(), nullptr);
    loop().pump(); // a closed popup is released at the end of the turn, and its tile with it
    EXPECT_TRUE(tile.expired());
}

TEST_F(DailyBonusTests, ThePostCarriesTheRulesLinksAndTheShortLinkOnTheMicroblog)
{
    auto rules = std::make_shared<GameRulesVO>();
    rules->linkBodyFBDailybonusViral = "每日奖励到手";
    rules->appstoreLinkUrl = "https://apps.example.com/t";
    rules->appstoreShortLinkUrl = "https://t.example/s";
    rules->linkTitleFacebook = "花园";
    rules->genericFacebookWallpostImageURL = "post.png";
    game()->setTheGameRules(rules);
    markRated();
    setStreak(0, 0);
    // The controller is a temporary and is gone after this line; the tile goes on living through
    // the pointer kept here.
    auto tile = strip()->dailyBonusTiles[0];
    ProgramSettings::setLanguageFolder("zh_cn/");
    // The short link is added to the body after a space for zh_cn/ and left out for zh_tw/, while
    // the long link stays a field of its own. The image is given by name in the rules and comes
    // back joined to the content address. The same tile answers both times, so the edition is read
    // at the call.
    auto post = tile->getPostInfo();
    EXPECT_EQ(post.linkBody, "每日奖励到手 https://t.example/s");
    EXPECT_EQ(post.linkURL, "https://apps.example.com/t");
    EXPECT_EQ(post.linkTitle, "花园");
    EXPECT_EQ(post.imageURL, "http://content.test/post.png");
    ProgramSettings::setLanguageFolder("zh_tw/");
    EXPECT_EQ(tile->getPostInfo().linkBody, "每日奖励到手");
}

// The rating question: only for a returning player past the rules' days and launches since the
// first use, never over a popup (it waits until none is shown), its buttons by device, and what
// each answer does; "later" asks again the next time the strip is built.
TEST_F(DailyBonusTests, TheRatingPromptFollowsTheThresholdsWaitsForNoPopupAndTakesItsAnswers)
{
    game()->self_app_rating_url = "https://apps.example.com/rate";
    auto prompt = AppRatingPrompt::sharedPrompt();
    prompt->setThresholds({ .days = 3, .launches = 5 });
    // The predicate captures this test, but the prompt is shared and outlives it, so it has to be
    // taken out again at the end.
    prompt->setPopupShown([this] { return m_views->isAnyPopupShown(); });
    auto question = DailyBonusRatingPrompt::shared();
    // Places the first use the given number of days before the run loop's present time and stores
    // the launch count, so no waiting is needed to reach a threshold.
    const auto usedFor = [](double days, int launches) {
        auto defaults = UserDefaults::standardUserDefaults();
        defaults->setDate(RunLoop::main().now() - days * 86400, AppRatingPrompt::kFirstUseDateKey);
        defaults->setInteger(launches, AppRatingPrompt::kUseCountKey);
    };

    struct Due {
        int streak;
        double days;
        int launches;
        bool asks;
    };
    // The last row stands exactly on both thresholds and is asked, so 3 days and 5 launches are
    // enough. The three rows before it each fail a single condition.
    const Due dues[] = {
        { 1, 0, 1, false }, // the very first launch
        { 1, 2.9, 9, false }, // under three days since the first use
        { 1, 9, 4, false }, // under five launches
        { 0, 9, 9, false }, // a first-time player
        { 1, 3, 5, true },
    };
    for (const Due& c : dues) {
        SCOPED_TRACE(testing::Message() << "streak " << c.streak << " days " << c.days << " launches " << c.launches);
        question->reset();
        usedFor(c.days, c.launches);
        setStreak(c.streak, 90000);
        strip();
        // The question opens with a delay, so a second must pass before its presence or absence
        // means anything.
        advance(1);
        EXPECT_EQ(question->alert() != nullptr, c.asks);
    }

    // Over a popup it waits, and opens a second after the popup has gone.
    question->reset();
    // The streak and usage of the last row above still hold, so the open popup is the one thing
    // that keeps the question back.
    m_views->showPopup(GenericPopUp::kClassName, nullptr, Value::dictionary({ { "style", 0 }, { "message", "x" } }));
    ASSERT_TRUE(m_views->isAnyPopupShown());
    strip();
    // A long wait shows that the question does not give up or force its way in: it is still
    // pending after 30 seconds.
    advance(30);
    EXPECT_EQ(question->alert(), nullptr);
    EXPECT_TRUE(question->isWaiting());
    m_views->closePopup(GenericPopUp::kClassName);
    advance(1);
    ASSERT_NE(question->alert(), nullptr);
    question->reset();

    // Buttons are told apart by index, and the index shifts with the device: the phone lacks the
    // pad's first button, so index 0 there acts like index 1 on the pad.
    struct Case {
        bool pad;
        int buttonIndex;
        std::size_t buttons;
        bool opensAddress, writesMarker;
    };
    const Case cases[] = {
        { true, 0, 3, false, true }, // "3"
        { true, 1, 3, true, true }, // "4"
        { true, 2, 3, false, false }, // "5"
        { false, 0, 2, true, true }, // "4"
        { false, 1, 2, false, false }, // "5"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pad " << c.pad << " button " << c.buttonIndex);
        // The marker of the previous row would keep the question from opening, and its opened
        // address would be counted again, so both are removed first.
        std::filesystem::remove(home.root() / "caches" / DailyBonusRatingPrompt::kRatingFile);
        Application::shared().reset();
        setStreak(2, 90000);
        strip(c.pad);
        advance(1);
        auto alert = question->alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(std::size_t(alert->numberOfButtons()), c.buttons);
        // "Later" is the last button on either device, at index 2 of 3 or index 1 of 2.
        EXPECT_EQ(alert->buttonTitleAtIndex(c.buttons - 1), "DailyBonusView.a5");
        alert->dismissWithClickedButtonIndex(c.buttonIndex, false);
        EXPECT_EQ(question->alert(), nullptr);
        EXPECT_EQ(rated(), c.writesMarker);
        EXPECT_EQ(Application::shared().openedURLs().size(), c.opensAddress ? 1u : 0u);
        // "Later" asks again with the next strip; an answer for good never does.
        strip(c.pad);
        advance(1);
        EXPECT_EQ(question->alert() != nullptr, !c.writesMarker);
        question->reset();
    }
    // The prompt outlives this test, so the predicate pointing into it is dropped and any pending
    // wait is cancelled before the fixture goes.
    prompt->setPopupShown({});
    prompt->cancelWaiting();
}

TEST_F(DailyBonusTests, TheConsoleCheatMarksTheTileAndTearingDownStopsTheBlink)
{
    markRated();
    setStreak(1, 90000);
    auto controller = strip();
    // Days are counted from one here: 0 and 6 lie just outside the five days and are refused, and
    // 2 reaches the tile at index 1.
    EXPECT_FALSE(controller->collectDailyBonusTile(0));
    EXPECT_FALSE(controller->collectDailyBonusTile(6));
    EXPECT_TRUE(controller->collectDailyBonusTile(2));
    EXPECT_EQ(controller->dailyBonusTiles[1]->bonusTitleText->text(), stripText("completed"));
    ASSERT_NE(collectedPopup(), nullptr);
    // Answered, the popup lets its tile go.
    controller->dailyBonusTiles[1]->onButtonClick(nullptr, GenericPopUpDelegate::kLeftButtonId, *collectedPopup());
    EXPECT_EQ(collectedPopup(), nullptr);

    // With the popup answered and the controller released, a blink timer holding its tile would be
    // the remaining owner and would show as a pointer that has not expired.
    std::weak_ptr<DailyBonusTile> tile = controller->dailyBonusTiles[1];
    controller.reset();
    loop().pump(); // the closed popup goes at the end of the turn
    EXPECT_TRUE(tile.expired()); // no timer keeps it
}

} // namespace
} // namespace tessaly::test
