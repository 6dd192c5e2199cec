/*
 * Opens the scene selection panel on stocked chapters and checks which tab and page it chooses,
 * how paging, counters and offer countdowns behave, and how it copes with malformed chapter data.
 * A test first fills the hog model with stories and offers and sets the chapter rules, then opens
 * the panel, then moves time on, because pages are built by delayed calls. Offers are judged by
 * the server clock, which the tests move separately from the timers. The second fixture swaps the
 * image streaming hook for a recorder, so the requested picture keys can be compared.
 */
#include "SceneSelectFixture.h"

#include "app/links/GameOfferHost.h"
#include "hog/play/ChapterView.h"
#include "hog/play/HOGSceneSelectTile.h"
#include "hog/play/SceneSelectPanel.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "shell/ShellSession.h"
#include "store/AdChapterView.h"
#include "store/IOfferHost.h"
#include "store/StoreSession.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

class SceneSelectPanelTests : public SceneSelectFixture {
protected:
    // Offer pages are the store's, and their ending goes through the game's coordinator.
    SceneSelectPanelTests()
        : m_offerPages({ .offerPageMaker = AdChapterView::makerOn(m_views) })
        , m_store([&] {
            // Sets just the offer host; the other parts keep their defaults.
            StoreSession::Parts parts;
            parts.offerHost = std::make_shared<GameOfferHost>();
            return parts;
        }())
    {
    }
    // Seconds of play: the server clock moves with them, as the main view controller moves it.
    void play(int seconds)
    {
        // Goes one second at a time, clock first, so a countdown that ticks during advance reads
        // the new time. One large jump would not show the second in which an offer ends.
        for (int i = 0; i < seconds; ++i) {
            game()->m_currentServerTime += 1;
            advance(1);
        }
    }
    ShellSession m_offerPages;
    // The game's offer host, as the session gives it.
    StoreSession m_store;
    // The result is null if no selection panel opened. The half second lets the delayed build of
    // the current page run; its neighbours need another quarter second, so they are still unbuilt
    // on return.
    std::shared_ptr<SceneSelectPanel> open(const Value& data = Value())
    {
        m_views->showSceneSelect(data);
        auto panel = std::dynamic_pointer_cast<SceneSelectPanel>(m_views->getPopupIfOpen(SceneSelectPanel::kClassName));
        advance(0.5);
        return panel;
    }
    // Three main chapters (10, 11, 12), featured chapters 20, 21, 22 and crystal chapters 30, 31.
    void stockChapters()
    {
        // Mids follow from the chapter numbers: chapter 11 holds 1101 and 1102, featured chapter
        // 20 holds 2001. The quest sets in the tests rely on this.
        hogModel()->setM_mainStoriesArray(HOGModel::StoryList { makeStory(10, 2), makeStory(11, 2), makeStory(12, 2) });
        hogModel()->setM_featuredStoriesArray(
            HOGModel::StoryList { makeStory(20, 1), makeStory(21, 1), makeStory(22, 1) });
        hogModel()->setM_timeCrystalsArray(HOGModel::StoryList { makeStory(30, 1), makeStory(31, 1) });
    }
    // A null page or one of another type counts as not built.
    static bool built(const SceneSelectPanel::Page& page)
    {
        auto chapter = std::dynamic_pointer_cast<ChapterView>(page);
        return chapter && chapter->isInitialized;
    }
};

// Runs a table of starting conditions through the same steps and compares the chosen tab and page.
// In the results tab 1 is featured, 2 is main and 3 is crystal, and pages count from 0.
TEST_F(SceneSelectPanelTests, OpeningChoice)
{
    struct Case {
        std::string name;
        bool crystalOffer, tutorialMode;
        Value data;
        std::set<std::int32_t> questMissions;
        int tab, page;
    };
    // Mission 1101 belongs to chapter 11, the second main chapter, hence page 1 in two of the
    // rows. Chapter 12 is the third, hence page 2. Chapter 21 is neither running nor bought, so a
    // request for it falls back to the first main page. The stid is given once as text and once as
    // a number, and both forms have to be understood.
    const Case cases[] = {
        { "running crystal offer", true, false, Value(), {}, 3, 0 },
        { "tutorial skips offers", true, true, Value(), { 1101 }, 2, 1 },
        { "requested main chapter", false, false, Value::dictionary({ { "stid", "12" } }), {}, 2, 2 },
        { "requested ended offer", false, false, Value::dictionary({ { "stid", 21 } }), {}, 2, 0 },
        { "bought featured quest loses to main quest", false, false, Value(), { 2001, 1101 }, 2, 1 },
        { "bought featured quest", false, false, Value(), { 2001 }, 1, 0 },
    };
    for (const auto& c : cases) {
        // Each row sets all of its state again, because the models outlive the panel and would
        // carry offers, unlocks and quests into the next row.
        stockChapters();
        enableChapters(true, true);
        game()->unlockedItemsArray.clear();
        unlock(3, 20); // featured chapter 20 bought
        // Both end dates lie before the clock's 100000, so no featured offer runs and chapter 20
        // can count only through its unlock.
        hogModel()->setM_featuredStories(std::vector { featuredOffer(21, 1000), featuredOffer(22, 1000) });
        hogModel()->setM_timeCrystals(
            c.crystalOffer ? std::optional(std::vector { crystalOffer(30, 200000) }) : std::nullopt);
        tutorial = c.tutorialMode;
        quests->missions = c.questMissions;
        auto panel = open(c.data);
        ASSERT_NE(panel, nullptr) << c.name;
        EXPECT_EQ(panel->m_currentTab, c.tab) << c.name;
        EXPECT_EQ(panel->currentPage, c.page) << c.name;
        // The page text counts from 1, so page index 2 of three chapters reads 3 / 3.
        if (c.name == "requested main chapter") {
            EXPECT_EQ(panel->pageIndicatorText->text(), "3 / 3 SceneSelectorPanel.a5");
        }
        // Closed before the next row, so that the next open makes its choice afresh.
        panel->close();
    }
}

TEST_F(SceneSelectPanelTests, EndedOffersTakeNoPage)
{
    stockChapters();
    enableChapters(false, true);
    // Chapter 21 ended at 10, long before the clock's 100000, while the two around it still run.
    hogModel()->setM_featuredStories(
        std::vector { featuredOffer(20, 200000), featuredOffer(21, 10), featuredOffer(22, 200000) });
    auto panel = open();
    ASSERT_EQ(panel->m_featuredChapterViewArray.size(), 2u);
    // Chapter 22 moves up to index 1, and its x is 1 * 1024. A gap left for chapter 21 would have
    // put it at 2048.
    EXPECT_EQ(std::dynamic_pointer_cast<AdChapterView>(panel->m_featuredChapterViewArray[1])->m_currentStory->stid, 22);
    EXPECT_DOUBLE_EQ(panel->m_featuredChapterViewArray[1]->view()->frame().origin.x, 1024);
    EXPECT_EQ(panel->m_timeCrystalChapterViewArray.size(), 0u);
    // Crystal chapters off: no counters and nothing observed.
    EXPECT_TRUE(panel->m_energyAndCrystalView->isHidden());
    EXPECT_FALSE(panel->observing);
    // Observers hear of the change at update, so this would fill the energy label if the panel
    // were listening.
    user()->beginEdit();
    user()->setEnergy(3);
    user()->update();
    EXPECT_EQ(panel->m_energyCount->text(), "");
}

// Checks the starting values and the places of the energy and crystal counters, then changes each
// amount through its own model and expects the label to follow without reopening the panel.
TEST_F(SceneSelectPanelTests, CountersFollowTheirNotifications)
{
    stockChapters();
    enableChapters(true, false);
    auto panel = open();
    EXPECT_FALSE(panel->m_energyAndCrystalView->isHidden());
    EXPECT_EQ(panel->m_crystalCount->text(), "0");
    // Each count stands right of its own picture, so a player knows which is which.
    for (const auto& [icon, count] : { std::pair { "energyIcon", panel->m_energyCount.get() },
             std::pair { "crystalIcon", panel->m_crystalCount.get() } }) {
        auto* picture = dynamic_cast<ImageView*>(panel->m_energyAndCrystalView->viewWithAccessibilityIdentifier(icon));
        ASSERT_TRUE(picture) << icon;
        EXPECT_TRUE(picture->image()) << icon << "'s picture is missing";
        // Together the two checks keep the gap between picture and number from 0 up to, but not
        // including, 12 points: no overlap, and near enough to belong together.
        EXPECT_LE(picture->frame().maxX(), count->frame().minX()) << icon;
        EXPECT_LT(count->frame().minX() - picture->frame().maxX(), 12) << icon;
    }
    user()->beginEdit();
    user()->setEnergy(7);
    user()->update();
    EXPECT_EQ(panel->m_energyCount->text(), "7");
    // The kind marks the record as time crystals, and both kind and count are held as text.
    auto crystals = std::make_shared<UserNonPlaceableVO>();
    crystals->kind = std::to_string(UserNonPlaceableVO::kKindTimeCrystal);
    crystals->count = "12";
    game()->updateTimeCrystalCount(crystals);
    EXPECT_EQ(panel->m_crystalCount->text(), "12");
}

TEST_F(SceneSelectPanelTests, ArrowsPagesAndSwipes)
{
    stockChapters();
    enableChapters(false, true);
    auto panel = open();
    EXPECT_TRUE(panel->previousChaptersButton->isHidden());
    EXPECT_FALSE(panel->nextChaptersButton->isHidden());
    // From page 0 the three taps go to 1, then 2, and the third has nowhere to go: the page stays
    // at 2 instead of running past the end.
    panel->nextChaptersButtonTouched();
    panel->nextChaptersButtonTouched();
    panel->nextChaptersButtonTouched();
    EXPECT_EQ(panel->currentPage, 2);
    EXPECT_TRUE(panel->nextChaptersButton->isHidden());
    EXPECT_EQ(panel->pageIndicatorText->text(), "3 / 3 SceneSelectorPanel.a5");

    // A swipe resting past the last page lands on it.
    auto& scroll = *panel->m_mainStoryScrollView;
    // Steps back to page 1 first, so that landing on page 2 proves the swipe moved the page. An
    // offset of 5 * 1024 would be page 5, which is held to the last one.
    panel->previousChaptersButtonTouched();
    panel->scrollViewWillBeginDecelerating(scroll);
    scroll.setContentOffset({ 5 * 1024.0, 0 });
    panel->scrollViewDidEndDecelerating(scroll);
    EXPECT_EQ(panel->currentPage, 2);

    // One that comes to rest after a tab switch changes nothing.
    panel->scrollViewWillBeginDecelerating(scroll);
    panel->setActiveTab(SceneSelectPanel::kFeatured);
    scroll.setContentOffset({ 0, 0 });
    panel->scrollViewDidEndDecelerating(scroll);
    EXPECT_EQ(panel->m_currentTab, SceneSelectPanel::kFeatured);
    EXPECT_EQ(panel->m_currentMainStoryPage, 2);
    // The featured tab has no pages: coming soon, no arrows, no page text.
    EXPECT_FALSE(panel->m_commingSoonLabel->isHidden());
    EXPECT_TRUE(panel->pageIndicatorText->isHidden());
    EXPECT_TRUE(panel->nextChaptersButton->isHidden());
    // Coming back takes the page from the one remembered for the main tab, not from the scroll
    // offset that was set to 0 meanwhile.
    panel->setActiveTab(SceneSelectPanel::kMain);
    EXPECT_EQ(panel->currentPage, 2);
    EXPECT_TRUE(panel->m_commingSoonLabel->isHidden());
}

TEST_F(SceneSelectPanelTests, NeighboursAreBuiltLaterAndStaleTabsIgnored)
{
    stockChapters();
    enableChapters(false, false);
    // Opens the panel directly because open() already advances half a second, and the state before
    // any page is built would be missed.
    m_views->showSceneSelect(Value::dictionary({ { "stid", 11 } }));
    auto panel = std::dynamic_pointer_cast<SceneSelectPanel>(m_views->getPopupIfOpen(SceneSelectPanel::kClassName));
    // A reference into this first panel. It must not be used once panel is assigned again below,
    // which is why the later checks go through panel.
    const auto& pages = panel->m_mainStoryChapterViewArray;
    EXPECT_FALSE(built(pages[1]));
    advance(0.5);
    EXPECT_TRUE(built(pages[1]));
    EXPECT_FALSE(built(pages[0]));
    EXPECT_FALSE(built(pages[2]));
    // At 0.5 seconds only the current page existed; at 0.75 the pages on both sides follow.
    advance(0.25);
    EXPECT_TRUE(built(pages[0]));
    EXPECT_TRUE(built(pages[2]));

    // Neighbour calls made for the main tab do nothing once another tab shows.
    hogModel()->setM_mainStoriesArray(HOGModel::StoryList { makeStory(10, 1), makeStory(11, 1) });
    // The new panel reads the shorter chapter list. After open() the second page is still waiting
    // for its delayed build, which leaves a quarter second in which to switch tabs.
    panel->close();
    panel = open();
    panel->setActiveTab(SceneSelectPanel::kMain);
    EXPECT_FALSE(built(panel->m_mainStoryChapterViewArray[1]));
    panel->setActiveTab(SceneSelectPanel::kFeatured);
    // Long enough for the neighbour build to have come due, as in the first half of the test.
    advance(0.25);
    EXPECT_FALSE(built(panel->m_mainStoryChapterViewArray[1]));
}

TEST_F(SceneSelectPanelTests, AnOfferRunningOutClosesThePanel)
{
    stockChapters();
    enableChapters(false, true);
    // The clock stands at 100000, so the offer has three seconds left.
    hogModel()->setM_featuredStories(std::vector { featuredOffer(21, 100003) });
    auto panel = open();
    ASSERT_EQ(panel->m_currentTab, SceneSelectPanel::kFeatured);
    // Holding the page keeps it alive after the panel has closed, so its text and timer can still
    // be read.
    auto offer = std::dynamic_pointer_cast<AdChapterView>(panel->m_featuredChapterViewArray[0]);
    ASSERT_NE(offer, nullptr);
    // Two seconds bring the clock to 100002 and the panel stays. The third reaches 100003, the end
    // date itself, which already counts as expired: the panel closes and a generic popup takes its
    // place.
    play(2);
    EXPECT_NE(m_views->getPopupIfOpen(SceneSelectPanel::kClassName), nullptr);
    play(1);
    EXPECT_EQ(offer->m_timerText->text(), "offer_expired");
    EXPECT_EQ(offer->m_countdownTimer, nullptr);
    EXPECT_EQ(m_views->getPopupIfOpen(SceneSelectPanel::kClassName), nullptr);
    EXPECT_NE(m_views->getPopupIfOpen(GenericPopUp::kClassName), nullptr);
}

// Collects the offer pages of both offer tabs, starts their countdowns, and checks that closing
// the panel ends them all, including the one on the tab not shown.
TEST_F(SceneSelectPanelTests, ClosingStopsEveryOfferCountdown)
{
    stockChapters();
    enableChapters(true, true);
    hogModel()->setM_featuredStories(std::vector { featuredOffer(21, 200000) });
    hogModel()->setM_timeCrystals(std::vector { crystalOffer(30, 200000) });
    auto panel = open();
    std::vector<std::shared_ptr<AdChapterView>> offers;
    for (auto* list : { &panel->m_featuredChapterViewArray, &panel->m_timeCrystalChapterViewArray })
        for (const auto& page : *list)
            if (auto offer = std::dynamic_pointer_cast<AdChapterView>(page)) {
                // Called by hand so that both pages have a countdown, whichever tab the panel
                // opened on.
                offer->initializeChapter();
                offers.push_back(offer);
            }
    ASSERT_EQ(offers.size(), 2u);
    for (const auto& offer : offers)
        EXPECT_NE(offer->m_countdownTimer, nullptr);
    panel->close();
    // Drops the test's own hold on the panel. The pages stay alive in offers, so a null timer
    // below means the countdown was stopped and not merely destroyed along with its page.
    panel.reset();
    loop().pump(); // the view manager lets closed panels go on the next pass
    for (const auto& offer : offers)
        EXPECT_EQ(offer->m_countdownTimer, nullptr);
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

class HostileDataTests : public SceneSelectFixture {
protected:
    HostileDataTests()
    {
        // Takes the present hooks and replaces one, so the rest of the view manager works as
        // before. The replacement notes the key and loads no picture.
        ViewManager::Hooks hooks = m_views->hooks();
        hooks.streamToImageView
            = [this](const std::string& key, std::shared_ptr<ImageView>) { streamed.push_back(key); };
        m_views->setHooks(hooks);
    }
    std::vector<std::string> streamed;
};

// Mixes a null mission, a scene name with path steps, a mission without a scene, a chapter without
// missions and a null chapter, then asks for a chapter by a word instead of a number. The panel
// has to open on the first main page all the same.
TEST_F(HostileDataTests, OddChaptersOpenWithoutHarm)
{
    auto odd = makeStory(50, 3);
    auto missions = odd->missions.items();
    missions.insert(missions.begin(), Value()); // a null entry
    // The records are shared with the list copied above, so these edits show in it too. They are
    // fetched before the null entry goes in, so index 1 is mission 5002 and index 2 is 5003.
    auto escaping = odd->missionRecords()[1];
    escaping->scene.recordAs<SceneVO>()->name = "../../secrets";
    auto sceneless = odd->missionRecords()[2];
    sceneless->scene = Value();
    odd->missions = Value::array(missions);
    auto empty = makeStory(51, 0);
    empty->missions = Value();
    hogModel()->setM_mainStoriesArray(HOGModel::StoryList { odd, empty, nullptr });
    // This is also the game's current mission, so the panel opens while that mid cannot be read as
    // a number.
    mission->mid = "not a number";

    // The comma operator shows the panel first and then looks it up, all within the one
    // initializer.
    auto panel = std::dynamic_pointer_cast<SceneSelectPanel>(
        (m_views->showSceneSelect(Value::dictionary({ { "stid", "fifty" } })),
            m_views->getPopupIfOpen(SceneSelectPanel::kClassName)));
    ASSERT_NE(panel, nullptr);
    // Half a second for the first page and a quarter for its neighbour, so the second chapter is
    // built as well when it is checked below.
    advance(0.75);
    EXPECT_EQ(panel->m_currentTab, SceneSelectPanel::kMain);
    EXPECT_EQ(panel->currentPage, 0);
    // Three chapters went in and the null one takes no page.
    ASSERT_EQ(panel->m_mainStoryChapterViewArray.size(), 2u);
    auto chapter = std::dynamic_pointer_cast<ChapterView>(panel->m_mainStoryChapterViewArray[0]);
    // Four entries give three tiles, as the null entry is passed over; the other two odd missions
    // keep theirs.
    EXPECT_EQ(chapter->missionTilesArray.size(), 3u);
    // Only the plain scene name reaches the stream manager.
    EXPECT_EQ(streamed, (std::vector<std::string> { "Scenes/thumbnails/scene_5001.jpg" }));
    auto second = std::dynamic_pointer_cast<ChapterView>(panel->m_mainStoryChapterViewArray[1]);
    EXPECT_TRUE(second->isInitialized);
    EXPECT_TRUE(second->missionTilesArray.empty());
    // With no missions to add up, both numbers in the star text are 0.
    EXPECT_EQ(second->starText->text(), "0starNum0");
    // The scene-less tile starts nothing and can be tapped again.
    auto scenelessTile = chapter->missionTilesArray[2];
    // No load action may be waiting afterwards, and the play button must be enabled again, or the
    // tile would stay dead after one tap.
    scenelessTile->decide();
    advance(0.01);
    EXPECT_EQ(held("HOGLoadSceneDataAction"), nullptr);
    EXPECT_TRUE(scenelessTile->playBtn->isEnabled());
}

} // namespace
} // namespace tessaly::test
