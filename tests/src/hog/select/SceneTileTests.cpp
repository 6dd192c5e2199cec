/*
 * Builds chapter views from made-up stories and checks how their mission tiles look, answer taps
 * and decide whether a scene may start. A test shapes its missions first and builds the chapter
 * afterwards, because the tiles take their state from the missions. A started scene shows up as a
 * held load action and a refusal as a recorded or queued popup, while advance moves the time that
 * taps, timers and deferred starts depend on. Rows of a table share one fixture, so whatever a row
 * leaves behind must not reach the next.
 */
#include "SceneSelectFixture.h"

#include "hog/play/ChapterView.h"
#include "hog/play/HOGSceneSelectTile.h"
#include "hog/scene/HOGManager.h"
#include "server/ServerSession.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly::test {
namespace {

using Tile = HOGSceneSelectTile;

// Owns the chapter views for the length of a test and wraps the setup that the cases vary.
class SceneTileTests : public SceneSelectFixture {
protected:
    std::shared_ptr<ChapterView> chapter(
        std::shared_ptr<StoryVO> story, std::shared_ptr<CrystalStoryVO> offer = nullptr)
    {
        // The tiles start their scenes with the coordinator playing on the test's view manager.
        auto made = std::make_shared<ChapterView>(
            Rect { 0, 0, 1024, 600 }, std::weak_ptr<ServerSession>(), HOGManager::of(m_views));
        // Both stories must be in place before initializeChapter, which builds the tiles; a second
        // call builds no more of them.
        made->m_storyVO = std::move(story);
        made->tcStoryVO = std::move(offer);
        m_root->addSubview(made->view());
        made->initializeChapter();
        // Keeps the chapter alive after the caller drops its pointer. tileFor returns just a tile,
        // and the view around it could otherwise be destroyed as soon as that call ends.
        chapters.push_back(made);
        return made;
    }
    // One mission of chapter 40 shaped by the test, in a built chapter view.
    std::shared_ptr<Tile> tileFor(const std::function<void(MissionVO&)>& shape)
    {
        auto story = makeStory(40, 1);
        // The mission is changed before the chapter is built, so the tile's first look already
        // reflects its price, reputation and crystal cost.
        shape(*story->missionRecords()[0]);
        return chapter(story)->missionTilesArray[0];
    }
    void setCrystals(int count)
    {
        auto crystals = std::make_shared<UserNonPlaceableVO>();
        // The record holds both kind and count as text, hence the conversions.
        crystals->kind = std::to_string(UserNonPlaceableVO::kKindTimeCrystal);
        crystals->count = std::to_string(count);
        game()->updateTimeCrystalCount(crystals);
    }
    bool overlayUp() { return m_views->popupLayer()->viewWithTag(Tile::kTileOverlayTag) != nullptr; }
    std::vector<std::shared_ptr<ChapterView>> chapters;
};

// Builds a new tile for each row and compares the parts of its look one by one. The lock kind
// follows from which of the three costs is set, and a reputation need decides the text even when
// there is a price too.
TEST_F(SceneTileTests, LookPerLockKindOnBothDevices)
{
    struct Case {
        std::string name;
        bool pad;
        int reputation, unlockCost, crystalCost;
        bool locked, unlockShown, goldShown, repShown, infoShown;
        std::string info, unlockTitle;
    };
    // Pad and phone rows for the same mission agree on the lock and differ in what is visible: the
    // info text, and for a reputation lock its icon, show on the pad and stay hidden on the phone.
    const Case cases[] = {
        { "playable", true, 0, 0, 0, false, false, false, false, false, "", "" },
        { "premium pad", true, 0, 30, 0, true, true, true, false, true, "premiumScene", "unlockForGold" },
        { "premium phone", false, 0, 30, 0, true, true, true, false, false, "premiumScene", "unlockForGold" },
        { "crystal pad", true, 0, 0, 5, true, false, false, false, true, "RemainingQuestText", "" },
        { "crystal phone", false, 0, 0, 5, true, false, false, false, false, "RemainingQuestText", "" },
        { "reputation pad", true, 12500, 0, 0, true, false, true, true, true, "unlockat", "" },
        { "reputation phone", false, 12500, 0, 0, true, false, true, false, false, "unlockat", "" },
        { "reputation with price", true, 12500, 8, 0, true, true, true, true, true, "unlockat", "unlockForGold" },
    };
    // The crystal offer for chapter 40 must still be running. OfferCountdown shows the clock
    // starting at 100000, so an end of 200000 is far beyond anything this table reaches.
    hogModel()->setM_timeCrystals(std::vector { crystalOffer(40, 200000) });
    for (const auto& c : cases) {
        ProgramSettings::setIsPadDevice(c.pad);
        auto tile = tileFor([&](MissionVO& m) {
            m.reputation = c.reputation;
            m.unlock_cost = std::to_string(c.unlockCost);
            m.m_crystalCost = c.crystalCost;
        });
        EXPECT_EQ(tile->isLocked, c.locked) << c.name;
        EXPECT_EQ(!tile->lockView->isHidden(), c.locked) << c.name;
        EXPECT_EQ(!tile->starView->isHidden(), !c.locked) << c.name;
        EXPECT_EQ(!tile->unlockBtn->isHidden(), c.unlockShown) << c.name;
        EXPECT_EQ(!tile->goldIcon->isHidden(), c.goldShown) << c.name;
        EXPECT_EQ(!tile->repIcon->isHidden(), c.repShown) << c.name;
        EXPECT_EQ(!tile->sceneInfo->isHidden(), c.infoShown) << c.name;
        // The text is compared in the phone rows too, where the label is hidden but filled all the
        // same.
        if (c.locked) {
            EXPECT_EQ(tile->sceneInfo->text(), c.info) << c.name;
        }
        if (c.unlockShown) {
            EXPECT_EQ(tile->unlockBtn->titleForState(ControlStateNormal), c.unlockTitle) << c.name;
        }
        // A price alone makes the tile flash: 30 gold without a reputation need does, 8 gold with
        // a need of 12500 does not.
        EXPECT_EQ(tile->isFlashing(), c.unlockCost >= 1 && c.reputation == 0) << c.name;
        EXPECT_EQ(!tile->m_newRibonView->isHidden(), !c.locked) << c.name;
        // The rows with a crystal cost are locked here, so the crystal view is expected hidden
        // throughout this table.
        EXPECT_EQ(!tile->crystalView->isHidden(), c.crystalCost > 0 && !c.locked) << c.name;
    }
}

// Calls decide directly, without the tap and its bounce, and follows the outcome: a popup, an
// accepted challenge or a scene start.
TEST_F(SceneTileTests, PlayDecision)
{
    struct Case {
        std::string name;
        bool pad;
        int energy, crystalCost, crystals;
        bool challenged, challengeRecord, tutorialMode;
        std::string mid;
        std::vector<std::string> popups;
        bool starts, playEnabled;
        std::string accepted;
        bool tutorialStep;
    };
    // The limits are inclusive: 5 energy starts the scene and 4 does not, and 5 crystals pay a
    // cost of 5 while 4 do not. With both short, 4 energy and 0 crystals, the energy popup alone
    // opens, so energy is checked first.
    const Case cases[] = {
        { "energy exact pad", true, 5, 0, 0, false, false, false, "4001", {}, true, false, "", false },
        { "energy exact phone", false, 5, 0, 0, false, false, false, "4001", {}, true, false, "", false },
        { "energy short", true, 4, 0, 0, false, false, false, "4001", { "NotEnoughEnergyPopUp" }, false, true, "",
            false },
        { "energy before crystals", true, 4, 5, 0, false, false, false, "4001", { "NotEnoughEnergyPopUp" }, false, true,
            "", false },
        { "crystals short", true, 5, 5, 4, false, false, false, "4001", { "NeedMoreCrystalPopup" }, false, true, "",
            false },
        { "crystals enough", true, 5, 5, 5, false, false, false, "4001", {}, true, false, "", false },
        { "challenge", true, 5, 0, 0, true, true, false, "4001", {}, false, false, "accept 77 10011", false },
        { "challenge without record", true, 5, 0, 0, true, false, false, "4001", {}, false, false, "accept  10011",
            false },
        { "tutorial mission 28", true, 5, 0, 0, false, false, true, "28", {}, true, false, "", true },
        { "tutorial other mission", true, 5, 0, 0, false, false, true, "4001", {}, true, false, "", false },
    };
    for (const auto& c : cases) {
        ProgramSettings::setIsPadDevice(c.pad);
        RecordedPanel::opened().clear();
        HeldAction::started().clear();
        services->calls.clear();
        services->challengers.clear();
        services->challenges.clear();
        // Ownership granted for a crystal row would otherwise carry over to later rows with the
        // same mission id.
        game()->unlockedItemsArray.clear();
        // A phone start puts up an overlay that nothing in the row takes down, and the next row's
        // check would find it.
        if (auto overlay = m_views->popupLayer()->viewWithTag(Tile::kTileOverlayTag))
            overlay->removeFromSuperview();
        user()->setEnergy(c.energy);
        setCrystals(c.crystals);
        tutorial = c.tutorialMode;
        const int mid = std::stoi(c.mid);
        if (c.challenged) {
            services->neighbours[9] = { 9, "Fern Hill", {} };
            services->challengers[mid] = 9;
            // The record for this mission stands second, behind one for mission 1234, so the 77 in
            // the accept call shows that the lookup goes by mission. Without a record the call
            // still goes out, with an empty id between its two spaces.
            if (c.challengeRecord)
                services->challenges = { { 1234, 1 }, { mid, 77 } };
        }
        // A mission with a crystal cost is locked until owned, and a locked tile would never get
        // as far as comparing crystals.
        if (c.crystalCost)
            unlock(2, mid);
        auto tile = tileFor([&](MissionVO& m) {
            m.mid = c.mid;
            m.m_crystalCost = c.crystalCost;
        });
        std::vector<Value> steps;
        // Declared after steps, so the token is destroyed before the vector its callback writes
        // to.
        auto token = NotificationCenter::defaultCenter().observe(
            "TutorialStepNotification", nullptr, [&steps](const Notification& n) { steps.push_back(n.userInfo); });
        tile->decide();
        EXPECT_EQ(opened(), c.popups) << c.name;
        // The button goes dead once a start or a challenge is under way; after a refusal it stays
        // enabled so the player can try again.
        EXPECT_EQ(tile->playBtn->isEnabled(), c.playEnabled) << c.name;
        EXPECT_EQ(services->calls, c.accepted.empty() ? std::vector<std::string> {} : std::vector { c.accepted })
            << c.name;
        // The load is deferred: nothing is held right after decide, and the action appears once
        // time moves by 0.01. The phone's overlay is already up in between.
        EXPECT_EQ(held("HOGLoadSceneDataAction"), nullptr) << c.name;
        EXPECT_EQ(overlayUp(), c.starts && !c.pad) << c.name;
        advance(0.01);
        EXPECT_EQ(held("HOGLoadSceneDataAction") != nullptr, c.starts) << c.name;
        // Stops the test on a wrong count, since steps[0] is read next. The notification needs
        // both tutorial mode and mission 28; another mission in tutorial mode posts nothing.
        ASSERT_EQ(steps.size(), c.tutorialStep ? 1u : 0u) << c.name;
        if (c.tutorialStep) {
            EXPECT_EQ(steps[0]["TutorialStep"].asInt(), 6);
            EXPECT_EQ(steps[0]["StepMode"].asInt(), 1);
        }
        // Leaves the scene mode that a start may have entered, so the next row begins in the
        // garden.
        m_views->switchToMode(ViewManager::kViewModeGarden);
    }
}

// Premium is a price alone, while a reputation need with a price leads to the ordinary lock popup.
// Both wait in the queue in the order of the calls, with the play button still enabled and no play
// sound.
TEST_F(SceneTileTests, LockedTilesQueueTheirPopups)
{
    auto premium = tileFor([](MissionVO& m) { m.unlock_cost = "30"; });
    premium->decide();
    auto byReputation = tileFor([](MissionVO& m) {
        m.reputation = 900;
        m.unlock_cost = "12";
    });
    byReputation->decide();
    EXPECT_EQ(m_views->queuedPopups(), (std::vector<std::string> { "LockPremiumScenePopUp", "LockScenePopUp" }));
    EXPECT_TRUE(premium->playBtn->isEnabled());
    EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), "ButtonClickPlay") == sounds.end());
}

// The guard is shared between tiles: a tap on the second is dropped because the first was tapped
// shortly before.
TEST_F(SceneTileTests, TapGuardHoldsAcrossTilesForTwoSeconds)
{
    auto story = makeStory(40, 2);
    auto view = chapter(story);
    auto first = view->missionTilesArray[0];
    auto second = view->missionTilesArray[1];
    first->loadScene();
    advance(0.2); // the bounce, then the decision
    advance(0.01);
    EXPECT_NE(held("HOGLoadSceneDataAction"), nullptr);
    // Forgets the first start, so the next checks can only see what the second tile does.
    HeldAction::started().clear();
    m_views->switchToMode(ViewManager::kViewModeGarden);
    advance(1.5);
    // This tap comes 0.2 + 0.01 + 1.5 = 1.71 s after the first, still inside the two seconds, and
    // is dropped for good rather than delayed.
    second->loadScene();
    advance(0.3);
    EXPECT_EQ(held("HOGLoadSceneDataAction"), nullptr);
    advance(0.3); // 2.0 s after the first tap
    second->loadScene();
    // Covers the 0.2 s bounce and the short step after which a deferred start appears.
    advance(0.21);
    EXPECT_NE(held("HOGLoadSceneDataAction"), nullptr);
}

// On a phone the first tap only enlarges a tile, and a tap on the enlarged tile decides. Three
// taps within 0.2 s all count here, so enlarging does not set off the two-second guard.
TEST_F(SceneTileTests, PhoneTapsExpandThenDecide)
{
    ProgramSettings::setIsPadDevice(false);
    auto view = chapter(makeStory(40, 2));
    auto first = view->missionTilesArray[0];
    auto second = view->missionTilesArray[1];
    first->loadScene();
    advance(0.1);
    EXPECT_TRUE(first->isScaled);
    // The scale is applied to the slot around the tile, not to the tile's own view.
    EXPECT_DOUBLE_EQ(first->view->superview()->transform().a, 1.15);
    EXPECT_FALSE(first->footerView->isHidden());
    EXPECT_EQ(held("HOGLoadSceneDataAction"), nullptr);
    second->loadScene();
    advance(0.1);
    // One tile at a time is enlarged: tapping the second shrinks the first and returns its slot to
    // scale 1.
    EXPECT_FALSE(first->isScaled);
    EXPECT_TRUE(second->isScaled);
    EXPECT_DOUBLE_EQ(first->view->superview()->transform().a, 1);
    second->loadScene();
    // The flag drops at once, while the start waits for the shrinking and then for the deferred
    // step.
    EXPECT_FALSE(second->isScaled);
    advance(0.1);
    advance(0.01);
    EXPECT_NE(held("HOGLoadSceneDataAction"), nullptr);
}

TEST_F(SceneTileTests, ChapterShowsSixTilesAndItsStars)
{
    auto story = makeStory(40, 8);
    auto missions = story->missionRecords();
    missions[0]->total_score = 6000; // four stars
    missions[1]->total_score = 1000;
    auto view = chapter(story);
    // Eight missions still give six tiles, filled from the front of the list.
    ASSERT_EQ(view->missionTilesArray.size(), 6u);
    EXPECT_EQ(view->missionTilesArray[5]->missionVO->mid, missions[5]->mid);
    EXPECT_EQ(view->scene6->subviews().size(), 2u);
    // Five stars of 24: four from the first mission and one from the second, against six tiles
    // with four stars each.
    EXPECT_EQ(view->starText->text(), "5starNum24");
    auto top = view->missionTilesArray[0];
    EXPECT_EQ(top->starViewText->text(), "four_star_completed");
    EXPECT_FALSE(top->completeLabel->isHidden());
    EXPECT_TRUE(top->star4->isHighlighted());
    EXPECT_EQ(view->missionTilesArray[1]->starViewText->text(), "points_to_achieve");
    // A second initialisation builds nothing more.
    view->initializeChapter();
    EXPECT_EQ(view->missionTilesArray.size(), 6u);
}

// The text is split at hyphens. Exactly two parts give the second one, while a single part or
// three parts give the first, so "A-B-C" becomes "A".
TEST_F(SceneTileTests, ChapterTitles)
{
    const std::pair<std::string, std::string> cases[]
        = { { "Chapter 1-The Garden Gate", "The Garden Gate" }, { "A-B-C", "A" }, { "Plain title", "Plain title" } };
    for (const auto& [text, title] : cases)
        EXPECT_EQ(ChapterView::chapterTitleFrom(text), title) << text;
}

// The clock starts at 100000, so one offer has 90 seconds left and the other ends at this very
// moment, which already counts as expired and gets no timer.
TEST_F(SceneTileTests, OfferCountdown)
{
    auto running = chapter(makeStory(41, 1), crystalOffer(41, 100090));
    auto ended = chapter(makeStory(42, 1), crystalOffer(42, 100000));
    EXPECT_EQ(ended->expireTimeLabel->text(), "offer_expired");
    EXPECT_EQ(ended->m_countdownTimer, nullptr);
    // The label stays empty until the timer first ticks.
    EXPECT_EQ(running->expireTimeLabel->text(), "");
    advance(89);
    EXPECT_NE(running->expireTimeLabel->text(), "offer_expired");
    EXPECT_NE(running->m_countdownTimer, nullptr);
    // The 90th second reaches the end time: the text changes and the timer is let go.
    advance(1);
    EXPECT_EQ(running->expireTimeLabel->text(), "offer_expired");
    EXPECT_EQ(running->m_countdownTimer, nullptr);
}

// The tile pointer is taken before the unlock and checked after it, so the existing tile must
// change in place, without the chapter being built again.
TEST_F(SceneTileTests, UnlockRefreshesTheChapter)
{
    auto view = chapter(makeStory(40, 2, 500));
    auto locked = view->missionTilesArray[1];
    EXPECT_TRUE(locked->isLocked);
    game()->addUnlockItem(2, 4002);
    EXPECT_FALSE(locked->isLocked);
}

} // namespace
} // namespace tessaly::test
