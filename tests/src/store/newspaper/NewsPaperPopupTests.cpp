/*
 * Drives the open newspaper as a player would and checks what it shows, where each tap leads and
 * what is left once it closes. Cases go through open, which installs the texts, loads once if
 * needed and launches the popup; taps are then made by calling the controller's methods. Results
 * are read from the recorded panels, the host's calls and the manager's newsPaper(). Time moves
 * only through advance, so delayed work such as the social hand-over, the overlay and the rating
 * question runs when a test lets it.
 */
#include "NewsPaperFixture.h"

#include "foundation/UserDefaults.h"
#include "services/AppRatingPrompt.h"
#include "store/DailyBonusRatingPrompt.h"

#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/StoryVO.h"
#include "shell/SharedNames.h"
#include "store/DailyBonusController.h"
#include "store/FeatureItemsController.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class NewsPaperPopup : public NewsPaperFixture {
protected:
    // The newspaper open on the texts' three actions, after a load without records.
    std::shared_ptr<NewsPaperController> open(const std::array<std::string, 3>& actions)
    {
        // The texts go in before the popup is opened, because the news actions and pictures come
        // from them.
        loadNewsTexts(actions);
        // Once loaded, the manager sends no further load, so a second loadWith in the same test
        // would find none to answer.
        if (!newsManager()->hasData())
            loadWith(replyOf(Value(), Value()));
        // Emptied right before the launch, so what a test reads later was opened by this
        // newspaper.
        RecordedPanel::opened().clear();
        return openPopup();
    }
    // The rules are copied, changed and put in place whole, so the object handed out earlier keeps
    // its values. The game must already have rules, as the copy reads from them.
    void setAds(bool on)
    {
        auto rules = std::make_shared<GameRulesVO>(*game()->gameRules);
        rules->isAdMobEnabled = on;
        game()->setTheGameRules(rules);
    }
    bool isOpen() const { return m_views->getPopupIfOpen(NewsPaperController::kClassName) != nullptr; }
};

TEST_F(NewsPaperPopup, WithAdsTheNewsZoneStaysHiddenWithoutThemItShowsTheFirstNews)
{
    for (bool ads : { true, false }) {
        SCOPED_TRACE(ads ? "ads on" : "ads off");
        // Addresses from earlier openings are dropped, so each round sees just its own requests.
        streamed.clear();
        setAds(ads);
        auto popup = open({ "gold", "send_gift", "send_gift" });
        ASSERT_TRUE(popup);
        ASSERT_TRUE(popup->ingameAdButton && popup->adMobView);
        EXPECT_EQ(popup->ingameAdButton->isHidden(), ads);
        // Hidden and disabled go together: with ads on, the button can be neither seen nor tapped.
        EXPECT_EQ(popup->ingameAdButton->isEnabled(), !ads);
        EXPECT_EQ(popup->adMobView->isHidden(), ads);
        EXPECT_TRUE(popup->featuredAdView->isHidden());
        // With ads on, the picture is not even requested. Without them exactly one is: "news_gold"
        // from the texts becomes "img/newspaper/news_gold.png".
        if (ads)
            EXPECT_TRUE(streamed.empty());
        else
            EXPECT_EQ(streamed, std::vector<std::string> { "img/newspaper/news_gold.png" });
        EXPECT_EQ(popup->gameAdsView->borderWidth(), 2.0);
        // Closed at the end of the round, so the next one builds a popup under the changed rules.
        m_views->closePopup(NewsPaperController::kClassName);
    }
}

TEST_F(NewsPaperPopup, ItCarriesTheDateTheHeadlineAndTheTitles)
{
    auto popup = open({ "gold", "send_gift", "send_gift" });
    ASSERT_TRUE(popup);
    // The fixture's clock fills the pattern %year%年%month%月%day%日; month and day carry no leading
    // zero.
    EXPECT_EQ(popup->todaysDate->text(), "2011年3月1日");
    EXPECT_EQ(popup->rightSideText->text(), "头条");
    EXPECT_EQ(popup->featuredItemTitle->text(), "精选商品");
    EXPECT_EQ(popup->dailyBonusTitle->text(), "每日奖励");
    EXPECT_FALSE(popup->dailyBonusTitle->isHidden()) << "on the iPad";
    EXPECT_TRUE(popup->featureItemsController && popup->dailyBonusController);
    // Each child controller's view must sit in its own container, not merely exist.
    EXPECT_EQ(popup->featureItemsController->view()->superview(), popup->featuredItemsView.get());
    EXPECT_EQ(popup->dailyBonusController->view()->superview(), popup->dailyBonusView.get());
}

// Each news action and where it leads; every one closes the newspaper.
TEST_F(NewsPaperPopup, EachNewsActionLeadsWhereItSaysAndCloses)
{
    // Two chapters list the lantern scene; the first holds it under mid 8301.
    auto first = makeStory(104, 0);
    // The chapter's name is what the action carries, while the host is given its id:
    // "story###story_lantern_festival" has to end as "select 104".
    first->name = "story_lantern_festival";
    first->missions = Value::array({ premiumScene("8301", "mission_lantern_street"), premiumScene("8302", "other") });
    auto second = makeStory(105, 0);
    second->name = "story_second";
    second->missions = Value::array({ premiumScene("8303", "mission_lantern_street") });
    // The order counts: the scene is listed in both chapters, and the first in this list decides
    // which mid is used.
    hogModel()->set_stories({ first, second });

    // An action is a word, optionally followed by "###" and a parameter.
    // "purchase_mission###mission_lantern_street" names the deed and the scene it is meant for.
    struct Case {
        std::string action;
        std::vector<std::string> panels; // opened, in order
        std::vector<std::string> hostCalls;
    } cases[] = {
        { "gold", { "MonetizationView" }, {} },
        { "invite_friend", { names::kSocialPopUp }, {} },
        { "purchase_mission###mission_lantern_street", { "LockPremiumScenePopUp" }, {} },
        { "story###story_lantern_festival", {}, { "select 104" } },
        { "send_gift", {}, {} },
        // Nothing known, or a parameter missing: the newspaper only closes.
        { "purchase_mission", {}, {} },
        { "purchase_mission###nowhere", {}, {} },
        { "story###", {}, {} },
        { "story###no_such_chapter", {}, {} },
        { "fly_away###now", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The host lives as long as the test, so its calls are cleared for each row; the panels
        // are cleared inside open.
        host->calls.clear();
        auto popup = open({ c.action, "send_gift", "send_gift" });
        ASSERT_TRUE(popup);
        // The first button stands for the first action, which is the one the row supplies; the
        // other two stay at "send_gift", which opens nothing.
        popup->buttonAd1Tapped();
        EXPECT_EQ(opened(), c.panels);
        EXPECT_EQ(host->calls, c.hostCalls);
        EXPECT_FALSE(isOpen());
        EXPECT_FALSE(newsManager()->newsPaper());
        // A panel left open would still be there when the next row opens its newspaper.
        for (const auto& name : c.panels)
            m_views->closePopup(name);
    }
    // The store opens on its gold tab, the premium scene from the first chapter that lists it.
    open({ "gold", "purchase_mission###mission_lantern_street", "send_gift" })->onFeaturedImageClick(1);
    // Clicks count from 1, so this one takes "gold" and not the scene beside it. The size is
    // asserted first because the next line reads element 0.
    ASSERT_EQ(RecordedPanel::opened().size(), 1u);
    EXPECT_EQ(RecordedPanel::opened()[0].second["type"], Value(1));
    m_views->closePopup("MonetizationView");
    // The same texts with click 2 reach the second action, which shows that the number picks the
    // news.
    open({ "gold", "purchase_mission###mission_lantern_street", "send_gift" })->onFeaturedImageClick(2);
    ASSERT_EQ(RecordedPanel::opened().size(), 1u);
    auto scene = RecordedPanel::opened()[0].second["mission"].recordAs<MissionVO>();
    ASSERT_TRUE(scene);
    // 8301 comes from the first chapter; 8303 would mean that the search had run on to the second.
    EXPECT_EQ(scene->mid.value_or(""), "8301");
}

TEST_F(NewsPaperPopup, WithoutChaptersAMissionOrChapterActionOnlyCloses)
{
    // Both actions below carry a parameter, so they get as far as the search and find no chapters
    // there.
    hogModel()->set_stories({});
    for (const char* action : { "purchase_mission###mission_lantern_street", "story###story_lantern_festival" }) {
        SCOPED_TRACE(action);
        auto popup = open({ action, "send_gift", "send_gift" });
        ASSERT_TRUE(popup);
        popup->onFeaturedImageClick(1);
        EXPECT_TRUE(opened().empty());
        EXPECT_TRUE(host->calls.empty());
        EXPECT_FALSE(isOpen());
    }
}

// Done hands over to the social features on the next turn of the run loop; the promotion picture
// and "CLOSE_NEWSPAPER" close without it.
TEST_F(NewsPaperPopup, OnlyDoneHandsOverToTheSocialFeaturesOnTheNextTurn)
{
    auto popup = open({ "gold", "send_gift", "send_gift" });
    popup->gameAdsButtonTapped();
    EXPECT_FALSE(isOpen());
    popup = open({ "gold", "send_gift", "send_gift" });
    NotificationCenter::defaultCenter().post(NewsPaperManager::kCloseNewspaper);
    EXPECT_FALSE(isOpen());
    // Time for a queued hand-over to run, so the empty list means that neither way of closing had
    // asked for one.
    advance(1);
    EXPECT_TRUE(host->calls.empty());

    popup = open({ "gold", "send_gift", "send_gift" });
    // Dropped here because the two closings above may have played sounds of their own.
    sounds.clear();
    popup->buttonDoneTapped();
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(sounds, std::vector<std::string> { "ClosePopup" });
    EXPECT_TRUE(host->calls.empty()) << "not before the next turn";
    // Moves no time at all; it just lets work that is already due run, which is where the
    // hand-over waits.
    advance(0);
    EXPECT_EQ(host->calls, std::vector<std::string> { "firstTimeSocial" });
}

TEST_F(NewsPaperPopup, TheWaitingOverlayStaysThreeSecondsUntilADoneClose)
{
    auto popup = open({ "gold", "send_gift", "send_gift" });
    ASSERT_TRUE(popup->view()->viewWithTag(NewsPaperController::kLoaderTag));
    // Checked just short of the limit and again at 2.9 + 0.1 = 3 seconds, so an overlay that goes
    // too early fails as surely as one that stays.
    advance(2.9);
    EXPECT_TRUE(popup->view()->viewWithTag(NewsPaperController::kLoaderTag));
    advance(0.1);
    EXPECT_FALSE(popup->view()->viewWithTag(NewsPaperController::kLoaderTag));

    // Once the first-time hand-over has run, later openings show none.
    game()->firstNewspaperLoad = true;
    popup = open({ "gold", "send_gift", "send_gift" });
    EXPECT_FALSE(popup->view()->viewWithTag(NewsPaperController::kLoaderTag));
}

// The manager knows the open newspaper only while it is open, so a late post reaches no closed
// popup.
TEST_F(NewsPaperPopup, TheManagerHoldsTheNewspaperOnlyWhileItIsOpen)
{
    auto popup = open({ "gold", "send_gift", "send_gift" });
    EXPECT_EQ(newsManager()->newsPaper(), popup);
    popup->closeNewsPaper();
    EXPECT_FALSE(newsManager()->newsPaper());
    // The test's own pointer keeps the closed popup alive, so its state can still be read and it
    // can be tapped again below.
    EXPECT_TRUE(popup->isClosed());

    auto next = open({ "gold", "send_gift", "send_gift" });
    ASSERT_TRUE(next);
    EXPECT_EQ(newsManager()->newsPaper(), next);
    // The old one closing again (a second tap) neither reopens nor clears the new one.
    popup->buttonDoneTapped();
    // Gives a hand-over queued by the stale tap its chance to run; the empty list of calls then
    // shows there was none.
    advance(0);
    EXPECT_EQ(newsManager()->newsPaper(), next);
    EXPECT_TRUE(host->calls.empty());
    NotificationCenter::defaultCenter().post(NewsPaperManager::kCloseNewspaper);
    EXPECT_FALSE(newsManager()->newsPaper());
    EXPECT_FALSE(isOpen());
}

// The rating question of a returning player never stands over the newspaper: it opens once the
// newspaper is closed, and a popup closed while the question waits leaves nothing behind.
TEST_F(NewsPaperPopup, TheRatingPromptWaitsUntilTheNewspaperIsClosed)
{
    auto user = UserModel::shared();
    ASSERT_NE(user, nullptr);
    // These values make a returning player: a second comeback, and a login 90000 seconds after the
    // stamp, which is 25 hours and so more than a day.
    user->setComeBackCount(2);
    user->setDailyBonusStamp(1300000000);
    user->setLastLoginDate(1300000000 + 90000);
    auto prompt = AppRatingPrompt::sharedPrompt();
    // Both thresholds are passed further down, with first use 4 days ago against 3 and 6 uses
    // against 5, so the open newspaper is all that holds the question back.
    prompt->setThresholds({ .days = 3, .launches = 5 });
    // The prompt is shared and this callback captures the fixture, which is why the fixture's
    // destructor replaces it with an empty one.
    prompt->setPopupShown([this] { return m_views->isAnyPopupShown(); });
    auto defaults = UserDefaults::standardUserDefaults();
    // Counted back from the run loop's clock, the one that advance moves, and not from the
    // system's.
    defaults->setDate(RunLoop::main().now() - 4 * 86400.0, AppRatingPrompt::kFirstUseDateKey);
    defaults->setInteger(6, AppRatingPrompt::kUseCountKey);

    auto popup = open({ "gold", "send_gift", "send_gift" });
    ASSERT_TRUE(popup);
    // Long enough for a question that ignored the newspaper to appear. isWaiting then tells a
    // postponed question from one that was dropped.
    advance(10);
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    EXPECT_TRUE(DailyBonusRatingPrompt::shared()->isWaiting());
    popup->closeNewsPaper();
    // Closing does not show the alert by itself; the waiting question needs the run loop to move
    // on before it appears.
    advance(1);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(AlertView::visibleAlerts().front(), DailyBonusRatingPrompt::shared()->alert());
}

} // namespace
} // namespace tessaly::test
