/*
 * Runs the game client against the local server and checks that both sides agree after a daily
 * bonus is collected or a featured item is bought. Scripts drive the client through run(),
 * openNewspaper() brings it to the open newspaper, and the client's UserModel is then compared
 * with the state read back from the server. The server's clock is set by hand, and it must be set
 * before the start-up script for the bonus day to be the expected one. Two derived fixtures repeat
 * the collected popup's check in other editions.
 */
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "social/SocialPostPreviewPopup.h"
#include "store/DailyBonusController.h"
#include "store/DailyBonusTile.h"
#include "store/FeatureItemsController.h"
#include "store/FeatureTile.h"
#include "store/NewsPaperController.h"
#include "store/NewsPaperManager.h"
#include "support/GameSession.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

constexpr std::int64_t kToday = 1400000000;

// The demo player against the local server: day 1 collected long ago, so day 2 is due.
class DailyBonusSession : public GameSessionFixture {
protected:
    // A failed ASSERT returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well. The message carries the session's output, which shows how far the
    // script came.
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    // The garden ready and the newspaper open on the server's day.
    void openNewspaper()
    {
        ASSERT_TRUE(server().setServerTime(kToday));
        // The start-up opens the newspaper (a first launch: no rating prompt).
        ASSERT_NO_FATAL_FAILURE(
            run("start\nwait notification system_ready\nwait view id:NewsPaper within 10\nadvance 4\nadvance 1\n"));
        ASSERT_NE(paper(), nullptr);
    }
    // Looked up anew on each call, so a test sees the newspaper that is open now and not one it
    // held from before; null when none is open.
    static std::shared_ptr<NewsPaperController> paper() { return NewsPaperManager::sharedInstance()->newsPaper(); }
    static std::shared_ptr<DailyBonusController> bonus() { return paper() ? paper()->dailyBonusController : nullptr; }
    // Reads a field from the server's own state, past anything the client has cached. If the state
    // can't be fetched, the failure is recorded and -1 returned, since a function with a result
    // can't use ASSERT.
    std::int64_t serverUser(const char* key)
    {
        auto player = server().playerState();
        EXPECT_TRUE(player) << player.error();
        if (!player)
            return -1;
        const auto& value = (*player)["user"][key];
        // The server may hold a number as a string or as a number; both forms are accepted.
        return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<std::int64_t>();
    }
};

TEST_F(DailyBonusSession, DayTwoIsPaidOnceAndTheStreakFallsBackAfter47Hours)
{
    ASSERT_NO_FATAL_FAILURE(openNewspaper());
    ASSERT_NE(bonus(), nullptr);
    EXPECT_EQ(bonus()->bonusStreak, 1);
    EXPECT_TRUE(bonus()->dailyBonusReadyToBeCollected);
    // Taken before collecting, so the checks depend on the 200 silver of day 2 and not on what the
    // demo player starts with.
    const std::int64_t silver = UserModel::shared()->ingameCash();

    ASSERT_NO_FATAL_FAILURE(
        run("daily-bonus collect 2\nwait state dailyBonus.collecting false within 10\nadvance 0.5\n"));
    EXPECT_EQ(UserModel::shared()->ingameCash(), silver + 200);
    EXPECT_EQ(UserModel::shared()->comeBackCount(), 2);
    // What the next "bootstrap.load" answers.
    EXPECT_EQ(serverUser("ingame_cash"), silver + 200);
    EXPECT_EQ(serverUser("come_back_count"), 2);

    // A second collect that day is refused: nothing changes, and the button comes back.
    auto tile = bonus()->dailyBonusTiles[1];
    // Asks the tile directly instead of using the script command, so the request is made although
    // day 2 has already been collected. Tiles count from 0: index 1 is day 2.
    tile->loadDailyBonus(2);
    ASSERT_NO_FATAL_FAILURE(run("wait state dailyBonus.collecting false within 10\nadvance 0.5\n"));
    EXPECT_EQ(serverUser("ingame_cash"), silver + 200);
    EXPECT_EQ(UserModel::shared()->ingameCash(), silver + 200);
    EXPECT_FALSE(tile->getBonusButton->isHidden());

    // 47 hours later, back from the background: the strip starts again at day 2.
    ASSERT_TRUE(server().setServerTime(kToday + 47 * 3600));
    // The clock change alone is on the server; going to the background and returning is what makes
    // the client take up the new day. The controller is then fetched again before it is checked.
    ASSERT_NO_FATAL_FAILURE(run("background\nadvance 1\nforeground\nadvance 3\n"));
    ASSERT_NE(bonus(), nullptr);
    EXPECT_EQ(bonus()->bonusStreak, 1);
    EXPECT_TRUE(bonus()->dailyBonusReadyToBeCollected);
    EXPECT_EQ(bonus()->statuses[1], DailyBonusController::STATUS_READY_TO_BE_COLLECTED);
}

// The collected popup's buttons say what they do in each edition: the one that shows the post is
// titled as a preview (never "later"), and the close button closes without showing anything.
class DailyBonusSessionCn : public DailyBonusSession {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = "zh_cn";
        return options;
    }
};

// The same session in the "zh_tw" edition, whose button titles are in traditional characters.
class DailyBonusSessionTw : public DailyBonusSession {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = "zh_tw";
        return options;
    }
};

// Expects exactly three visible buttons, with their titles in the order the loop visits them:
// share, preview, close. Hidden or absent buttons are skipped, so one visible button too many
// fails the comparison just as a wrong title does.
void expectCollectedPopupButtons(DailyBonusSession& test, const char* share, const char* preview)
{
    auto views = ViewManager::sharedInstance();
    ASSERT_NE(views, nullptr);
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(views->getPopupIfOpen(GenericPopUp::kClassName));
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> shown;
    for (Button* button : { popup->leftButton.get(), popup->rightButton.get(), popup->viralTellFriendsButton.get(),
             popup->viralPreviewButton.get(), popup->closeButton.get() })
        if (button && !button->isHidden())
            shown.push_back(button->currentTitle());
    EXPECT_EQ(shown, (std::vector<std::string> { share, preview, "×" }));
}

TEST_F(DailyBonusSessionCn, TheCollectedPopupsButtonsSayWhatTheyDoAndItsCloseOnlyCloses)
{
    ASSERT_NO_FATAL_FAILURE(openNewspaper());
    ASSERT_NO_FATAL_FAILURE(
        run("daily-bonus collect 2\nwait state dailyBonus.collecting false within 10\nadvance 0.5\n"));
    ASSERT_NO_FATAL_FAILURE(expectCollectedPopupButtons(*this, "告诉朋友", "预览"));
    ASSERT_NO_FATAL_FAILURE(run("popup-button close\nadvance 3\n"));
    auto views = ViewManager::sharedInstance();
    // Both must be gone after the advance: the collected popup because it was closed, the preview
    // because closing must not lead to it.
    EXPECT_EQ(views->getPopupIfOpen(GenericPopUp::kClassName), nullptr);
    EXPECT_EQ(views->getPopupIfOpen(SocialPostPreviewPopup::kClassName), nullptr);
}

TEST_F(DailyBonusSessionTw, TheCollectedPopupsButtonsSayWhatTheyDoInTraditionalCharacters)
{
    ASSERT_NO_FATAL_FAILURE(openNewspaper());
    ASSERT_NO_FATAL_FAILURE(
        run("daily-bonus collect 2\nwait state dailyBonus.collecting false within 10\nadvance 0.5\n"));
    ASSERT_NO_FATAL_FAILURE(expectCollectedPopupButtons(*this, "告訴朋友", "預覽"));
    ASSERT_NO_FATAL_FAILURE(run("popup-button close\nadvance 3\n"));
    EXPECT_EQ(ViewManager::sharedInstance()->getPopupIfOpen(SocialPostPreviewPopup::kClassName), nullptr);
}

TEST_F(DailyBonusSession, AFeaturedDecorationAndSceneAreBoughtAsTheServerKeepsThem)
{
    ASSERT_NO_FATAL_FAILURE(openNewspaper());
    auto featured = paper()->featureItemsController;
    ASSERT_NE(featured, nullptr);
    // The row count stands for "not found", as no valid index reaches it; the two ASSERT_LT checks
    // below rely on that.
    std::size_t decorationRow = featured->rows().size(), sceneRow = featured->rows().size();
    for (std::size_t i = 0; i < featured->rows().size(); ++i) {
        // Keeps the first decoration row, while the scene search below keeps the last row with a
        // mission.
        if (featured->rows()[i].decoration && decorationRow == featured->rows().size())
            decorationRow = i;
        if (featured->rows()[i].mission)
            sceneRow = i;
    }
    ASSERT_LT(decorationRow, featured->rows().size());
    ASSERT_LT(sceneRow, featured->rows().size());
    // The ids are copied before anything is bought, because the row indexes may no longer fit
    // afterwards.
    const std::string did = featured->rows()[decorationRow].decoration->did.value_or("");
    const std::string mid = featured->rows()[sceneRow].mission->mid.value_or("");

    ASSERT_NO_FATAL_FAILURE(run("featured buy " + std::to_string(decorationRow)
        + "\nwait state dailyBonus.buying false within 10\nadvance 0.5\n"));
    EXPECT_EQ(UserModel::shared()->getInventoryDataWithDid(Value(did)).size(), 1u);
    // Compares the two sides with each other rather than with a price, so the test holds whatever
    // the featured item costs.
    EXPECT_EQ(serverUser("real_cash"), UserModel::shared()->realCash());
    auto player = server().playerState();
    ASSERT_TRUE(player);
    // Counts the pieces instead of stopping at the first, so a purchase stored twice would fail
    // too.
    std::size_t stored = 0;
    for (const auto& piece : (*player)["user_inventory"])
        stored += piece["did"] == did ? 1 : 0;
    EXPECT_EQ(stored, 1u);

    // The first purchase may have changed the strip, so the controller is fetched again and the
    // scene found by its id, not by its old index.
    featured = paper()->featureItemsController;
    std::size_t rowsBefore = featured->rows().size();
    for (std::size_t i = 0; i < featured->rows().size(); ++i)
        if (featured->rows()[i].mission && featured->rows()[i].mission->mid.value_or("") == mid)
            sceneRow = i;
    ASSERT_NO_FATAL_FAILURE(run(
        "featured buy " + std::to_string(sceneRow) + "\nwait state dailyBonus.buying false within 10\nadvance 0.5\n"));
    // A bought scene leaves the strip: with 6 rows before, 5 remain.
    EXPECT_EQ(featured->rows().size(), rowsBefore - 1);
    EXPECT_EQ(serverUser("real_cash"), UserModel::shared()->realCash());
    player = server().playerState();
    ASSERT_TRUE(player);
    // Looks for the scene's id anywhere in each unlocked item's JSON text, so the check doesn't
    // depend on which field holds it.
    bool unlocked = false;
    for (const auto& item : (*player)["unlocked_items"])
        unlocked = unlocked || item.dump().find(mid) != std::string::npos;
    EXPECT_TRUE(unlocked);
}

} // namespace
} // namespace tessaly::test
