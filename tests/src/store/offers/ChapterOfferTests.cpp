/*
 * Drives AdChapterView, the page that sells chapter 30 either as a featured offer paid in gold or
 * as a crystal offer. The fixture's page() puts one kind of offer into the hog model and builds
 * the view, but the labels, price and countdown are filled only by initializeChapter, which a test
 * calls itself. A purchase ends in a held shop call that the test answers with success or fail, so
 * the state between request and reply can be checked too. What the page tells its host is kept as
 * strings in host->calls; that list and the other recorders outlive a loop's round, so cases clear
 * the ones they compare.
 */
#include "OffersFixture.h"

#include <algorithm>
#include <limits>

#include "foundation/NotificationCenter.h"
#include "shell/IMainViewController.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "store/AdChapterView.h"
#include "store/ChapterUnlockedPopup.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

class ChapterOfferTests : public OffersFixture {
protected:
    // Chapter 30 on sale: a crystal offer (crystal_req `crystals`) or, without one, a featured
    // offer; its missions cost 3 gold each unless `costs` says otherwise.
    std::shared_ptr<AdChapterView> page(int secondsLeft, bool crystal, int missions = 2,
        std::vector<std::optional<std::string>> costs = {}, int crystals = 5)
    {
        auto story = makeStory(30, missions);
        auto list = story->missionRecords();
        // A mission beyond the end of `costs` gets "3", while an explicit nullopt inside `costs`
        // leaves that mission without a cost. Two missions and no `costs` therefore add up to 6
        // gold, the limit the buying test relies on.
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i]->unlock_cost = i < costs.size() ? costs[i] : std::optional<std::string>("3");
        // The story's missions are replaced by values wrapping the very records edited above, so
        // the story carries the costs set here.
        story->missions = Value::array([&] {
            std::vector<Value> values;
            for (const auto& m : list)
                values.push_back(Value::object("MissionVO", {}, m));
            return values;
        }());
        // The end is an absolute second of server time, so zero or a negative secondsLeft makes an
        // offer that is already over when the page is built.
        const int end = static_cast<int>(game()->m_currentServerTime) + secondsLeft;
        // Only one kind of offer may be present: the other is set to nullopt, or an offer left by
        // an earlier case of the same test could decide the page's kind. The two reward ids
        // differ, 1104 and 1012, so a test can tell whose reward the page took.
        if (crystal) {
            auto offer = crystalOffer(30, end);
            offer->m_crystalRequired = crystals;
            offer->m_rewardId = 1104;
            hogModel()->setM_timeCrystals(std::vector { offer });
            hogModel()->setM_featuredStories(std::nullopt);
        } else {
            auto offer = featuredOffer(30, end);
            offer->m_rewardId = 1012;
            hogModel()->setM_featuredStories(std::vector { offer });
            hogModel()->setM_timeCrystals(std::nullopt);
        }
        auto made = std::dynamic_pointer_cast<AdChapterView>(
            AdChapterView::make(Rect { 0, 20, 1024, 624 }, story, nullptr, m_views));
        return made;
    }
    // Server time and the timers are two separate clocks. The server second is raised first, so a
    // timer that fires inside advance already sees the new time, and going one second at a time
    // gives the countdown each of its steps.
    void play(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            game()->m_currentServerTime += 1;
            advance(1);
        }
    }
};

// Pins the text right after filling, before any time passes: 90 seconds read "01:30", the last
// second reads "01s", and from 0 downwards the label says the offer is over, no timer is left and
// the host hears "expired" once.
TEST_F(ChapterOfferTests, TheCountdownAtFilling)
{
    struct Case {
        int secondsLeft;
        bool scheduled;
        std::string timer;
        int expired;
    };
    const Case cases[] = {
        { 90, true, "01:30", 0 },
        { 1, true, "01s", 0 },
        { 0, false, "offer_expired", 1 }, // scheduled, then ended by the first update at once
        { -1, false, "offer_expired", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsLeft);
        host->calls.clear();
        auto offer = page(c.secondsLeft, false);
        EXPECT_TRUE(offer->m_scene1Name->isHidden());
        offer->initializeChapter();
        EXPECT_TRUE(offer->isInitialized());
        EXPECT_EQ(offer->m_countdownTimer != nullptr, c.scheduled);
        EXPECT_EQ(offer->m_timerText->text(), c.timer);
        EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "expired"), c.expired);
        EXPECT_EQ(offer->m_timeExpireText->text(), "featured_chapter_offer_expire_text");
    }
}

TEST_F(ChapterOfferTests, TheCountdownRunsOutAndTheForegroundRechecks)
{
    // Two seconds left: the first step leaves 1 and shows "01s", the second reaches 0, which
    // changes the label, drops the timer and reports "expired" exactly once.
    auto offer = page(2, true);
    offer->initializeChapter();
    play(1);
    EXPECT_EQ(offer->m_timerText->text(), "01s");
    play(1);
    EXPECT_EQ(offer->m_timerText->text(), "offer_expired");
    EXPECT_EQ(offer->m_countdownTimer, nullptr);
    EXPECT_EQ(host->calls, std::vector<std::string> { "expired" });

    // Back from the background with time left: the countdown starts again; at 0 the offer ends
    // and the label stays as it was.
    offer.reset();
    // The first page is let go before this one is made, since both would otherwise be candidates
    // to answer the notification posted below and could blur the single "expired" expected at the
    // end.
    auto again = page(5, true);
    again->initializeChapter();
    // Stopping the timer by hand makes the later check meaningful: a timer found after the
    // notification can only have been started by the page's answer to it.
    again->invalidateTimer();
    host->calls.clear();
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    EXPECT_NE(again->m_countdownTimer, nullptr);
    again->invalidateTimer();
    // With the timer stopped, the whole 5 seconds pass without a step of the countdown. The
    // foreground check alone must then find the offer over; it reports "expired" but, unlike a
    // countdown step, leaves the label's text alone.
    game()->m_currentServerTime += 5;
    const std::string before = again->m_timerText->text();
    NotificationCenter::defaultCenter().post(IMainViewController::kUserDataUpdatedInEnteringForeground);
    EXPECT_EQ(again->m_timerText->text(), before);
    EXPECT_EQ(again->m_countdownTimer, nullptr);
    EXPECT_EQ(host->calls, std::vector<std::string> { "expired" });
}

TEST_F(ChapterOfferTests, PriceTitleAndScenes)
{
    struct Case {
        std::string name;
        bool crystal;
        int missions;
        std::vector<std::optional<std::string>> costs;
        int price;
        std::vector<std::string> scenes;
    };
    // A featured price is the sum of the mission costs, 3 + 5 = 8, and a missing cost counts as 0.
    // A crystal price ignores them: four missions at 3 would make 12, yet the page asks for the
    // offer's 5. Twice 2147483647 would overflow an int, so the sum stays at 2147483647.
    const Case cases[] = {
        { "featured: the missions' unlock costs", false, 2, { "3", "5" }, 8, { "m3001.title", "m3002.title" } },
        { "featured without costs: free", false, 2, { std::nullopt, std::nullopt }, 0,
            { "m3001.title", "m3002.title" } },
        { "crystal: crystal_req, four missions show three", true, 4, {}, 5,
            { "m3001.title", "m3002.title", "m3003.title" } },
        // The costs are the server's: their sum stops at either end of the 32-bit range.
        { "featured: costs at the top of the range", false, 2, { "2147483647", "2147483647" }, 2147483647,
            { "m3001.title", "m3002.title" } },
        { "featured: costs at the bottom of the range", false, 2, { "-2147483648", "-2147483648" },
            std::numeric_limits<int>::min(), { "m3001.title", "m3002.title" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto offer = page(100, c.crystal, c.missions, c.costs);
        offer->initializeChapter();
        EXPECT_EQ(offer->totalCost(), c.price);
        EXPECT_EQ(offer->m_currentCrystalStory != nullptr, c.crystal);
        EXPECT_EQ(offer->chapterMasteryRewardDID(), c.crystal ? 1104 : 1012);
        const std::shared_ptr<Label> names[] = { offer->m_scene1Name, offer->m_scene2Name, offer->m_scene3Name };
        // The page has three scene labels whatever the number of missions. Labels without a
        // mission must be hidden, and a fourth mission gets no label of its own.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(!names[i]->isHidden(), i < c.scenes.size()) << i;
            if (i < c.scenes.size()) {
                EXPECT_EQ(names[i]->text(), c.scenes[i]);
            }
        }
        // A title without "%%" fills the first label and leaves the second empty.
        const std::string title = c.crystal ? "time_crystal_chapter_title" : "featured_chapter_title";
        EXPECT_EQ(offer->titlePart1Text->text(), title);
        EXPECT_EQ(offer->titlePart2Text->text(), "");
        EXPECT_EQ(offer->m_buyButton->titleForState(ControlStateSelected),
            c.crystal ? "crystal_chapter_buy_text" : "featured_chapter_buy_text");
        EXPECT_EQ(offer->m_chapterNameText->text(), "story_30.title");
        offer->initializeChapter(); // once only
    }
}

TEST_F(ChapterOfferTests, BuyingChecksCrystalsOrGoldFirst)
{
    struct Case {
        std::string name;
        bool crystal;
        int crystals, gold;
        std::string popup; // opened instead of the call, or empty
        std::string source;
    };
    // The crystal price is page()'s default of 5 and the gold price is 3 + 3 = 6, so each pair of
    // cases stands one below and exactly at the price. Crystals pass with 0 gold and gold passes
    // with 0 crystals: only the offer's own currency is compared.
    const Case cases[] = {
        { "crystals 4 against 5", true, 4, 100, "NeedMoreCrystalPopup", "" },
        { "crystals 5 against 5", true, 5, 0, "", "crystal_story" },
        { "gold short", false, 0, 5, "NotEnoughGoldSilverPopUp", "" },
        { "gold enough", false, 0, 6, "", "featued_story" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldAction::started().clear();
        RecordedPanel::opened().clear();
        holdCrystals(c.crystals);
        user()->setRealCash(c.gold);
        auto offer = page(100, c.crystal);
        offer->initializeChapter();
        offer->buyButtonClicked();
        // A refused purchase must stop before the shop call and before the overlay goes up, since
        // no reply would come to take the overlay away. The shortage popup is closed again so that
        // the next case does not find it still open.
        if (!c.popup.empty()) {
            EXPECT_TRUE(shopCalls().empty());
            EXPECT_FALSE(overlay(AdChapterView::kOverlayTag));
            if (c.crystal) {
                EXPECT_NE(m_views->getPopupIfOpen(c.popup), nullptr);
                m_views->getPopupIfOpen(c.popup)->close();
            } else {
                EXPECT_TRUE(RecordedPanel::opened().empty());
                auto shortage = std::dynamic_pointer_cast<NotEnoughGoldSilverPopUp>(m_views->getPopupIfOpen(c.popup));
                ASSERT_NE(shortage, nullptr);
                EXPECT_EQ(shortage->type(), NotEnoughGoldSilverPopUp::kGoldType);
                shortage->close();
            }
            continue;
        }
        ASSERT_EQ(shopCalls().size(), 1u);
        EXPECT_EQ(lastShopCall()->actionId(), AdChapterView::kActionId);
        // Both kinds of offer send the same request, with the chapter's id as the item and the
        // numbers as strings; only the source tells them apart.
        const Value sent = shopCalls()[0];
        EXPECT_EQ(sent["kind"].asString(), "10");
        EXPECT_EQ(sent["itemId"].asString(), "30");
        EXPECT_EQ(sent["qty"].asString(), "1");
        EXPECT_EQ(sent["source"].asString(), c.source);
        EXPECT_TRUE(overlay(AdChapterView::kOverlayTag));
        // The page claims the failure by returning true, takes its overlay away and leaves the
        // chapter locked.
        EXPECT_TRUE(lastShopCall()->fail(Value::dictionary({})));
        EXPECT_FALSE(overlay(AdChapterView::kOverlayTag));
        EXPECT_FALSE(game()->isStoryUnlocked(30));
    }
}

TEST_F(ChapterOfferTests, ABoughtChapterIsAnnouncedAndThePanelCloses)
{
    for (const bool crystal : { false, true }) {
        SCOPED_TRACE(crystal ? "crystal" : "featured");
        // The featured round comes first and records chapter 30 with its missions as unlocked.
        // Without this reset the crystal round would find them there and its checks for a still
        // locked chapter would fail.
        game()->unlockedItemsArray.clear();
        HeldAction::started().clear();
        holdCrystals(5);
        // The panel is opened only so that the purchase has something to close; it must survive
        // the foreign action id and be gone after the real reply.
        auto panel = m_views->showPopup("SceneSelectPanel", nullptr, Value());
        auto offer = page(100, crystal, 2);
        offer->initializeChapter();
        offer->buyButtonClicked();
        auto call = lastShopCall();
        ASSERT_NE(call, nullptr);
        // Another id changes nothing.
        offer->executionCompletedWithActionId(7, Value());
        EXPECT_NE(m_views->getPopupIfOpen("SceneSelectPanel"), nullptr);
        call->success(Value::dictionary({}));
        // A featured chapter is recorded with its missions; a crystal one relies on the reply.
        EXPECT_EQ(game()->isStoryUnlocked(30), !crystal);
        EXPECT_EQ(game()->isMissionUnlocked(3001), !crystal);
        EXPECT_EQ(game()->isMissionUnlocked(3002), !crystal);
        EXPECT_FALSE(overlay(AdChapterView::kOverlayTag));
        EXPECT_EQ(m_views->getPopupIfOpen("SceneSelectPanel"), nullptr);
        auto unlocked = std::dynamic_pointer_cast<ChapterUnlockedPopup>(
            m_views->getPopupIfOpen(ChapterUnlockedPopup::kClassName));
        ASSERT_NE(unlocked, nullptr);
        ASSERT_NE(unlocked->m_currentStory, nullptr);
        EXPECT_EQ(unlocked->m_currentStory->stid, 30);
        // The chapter's name as it stands, without a Latin stop after it.
        EXPECT_EQ(unlocked->m_chapterName->text(), "story_30.title");
        EXPECT_EQ(unlocked->m_popupTitle->text(), "unlocked_popup_title");
        EXPECT_EQ(unlocked->m_buttonPlayNow->titleForState(ControlStateNormal), "unlocked_popup_btn_text");
        EXPECT_EQ(sounds.back(), ChapterUnlockedPopup::kSound);
        host->calls.clear();
        unlocked->playNowButtonClicked();
        EXPECT_EQ(host->calls, std::vector<std::string> { "select 30" });
        EXPECT_EQ(m_views->getPopupIfOpen(ChapterUnlockedPopup::kClassName), nullptr);
    }
}

TEST_F(ChapterOfferTests, TheUnlockedPopupCarriesTheRewardDid)
{
    HeldAction::started().clear();
    // Registering RecordedPanel under the popup's own name keeps the parameters it is opened with,
    // which the real popup does not show. This must happen before the purchase, because the reply
    // is what opens the popup.
    m_views->registerPopupClass(ChapterUnlockedPopup::kClassName, [] { return std::make_shared<RecordedPanel>(); });
    RecordedPanel::opened().clear();
    holdCrystals(5);
    auto offer = page(100, true);
    offer->initializeChapter();
    offer->buyButtonClicked();
    ASSERT_NE(lastShopCall(), nullptr);
    lastShopCall()->success(Value::dictionary({}));
    ASSERT_EQ(RecordedPanel::opened().size(), 1u);
    EXPECT_EQ(RecordedPanel::opened()[0].first, ChapterUnlockedPopup::kClassName);
    // The reward id set on the crystal offer by page() has to travel through the purchase to the
    // popup unchanged.
    EXPECT_EQ(RecordedPanel::opened()[0].second["rewardDID"].asString(), "1104");
    EXPECT_EQ(RecordedPanel::opened()[0].second["storyParam"].recordAs<StoryVO>()->stid, 30);
}

} // namespace
} // namespace tessaly::test
