// The scene selection on a phone: its own small layouts, lifted to the 1152 x 768 point scene the
// phone shows, keep every control of the list, of a chapter page, of an offer page and of their
// tiles inside the screen and under the finger.
#include "SceneSelectFixture.h"

#include "app/GameViewController.h"
#include "app/links/GameOfferHost.h"
#include "hog/play/ChapterView.h"
#include "hog/play/HOGSceneSelectTile.h"
#include "hog/play/LockPremiumScenePopUp.h"
#include "hog/play/LockScenePopUp.h"
#include "hog/play/NewScenePopUp.h"
#include "hog/play/SceneSelectPanel.h"
#include "quests/TutorialStepTable.h"
#include "shell/ShellSession.h"
#include "store/AdChapterView.h"
#include "store/IOfferHost.h"
#include "store/StoreSession.h"
#include "support/ReachableControls.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <functional>

namespace tessaly::test {
namespace {

class SceneSelectPhone : public SceneSelectFixture {
protected:
    SceneSelectPhone()
        : SceneSelectFixture(false)
        , m_offerPages({ .offerPageMaker = AdChapterView::makerOn(m_views) })
        , m_store([&] {
            StoreSession::Parts parts;
            parts.offerHost = std::make_shared<GameOfferHost>();
            return parts;
        }())
    {
    }
    std::shared_ptr<SceneSelectPanel> open()
    {
        m_views->showSceneSelect(Value());
        auto panel = std::dynamic_pointer_cast<SceneSelectPanel>(m_views->getPopupIfOpen(SceneSelectPanel::kClassName));
        advance(1);
        return panel;
    }
    // Two main chapters of six scenes, the later ones locked; a featured and a time-crystal chapter
    // on sale.
    void stock()
    {
        enableChapters(true, true);
        hogModel()->setM_mainStoriesArray(HOGModel::StoryList { makeStory(10, 6, 500), makeStory(11, 6, 500) });
        hogModel()->setM_featuredStoriesArray(HOGModel::StoryList { makeStory(20, 3) });
        hogModel()->setM_timeCrystalsArray(HOGModel::StoryList { makeStory(30, 3) });
        hogModel()->setM_featuredStories(std::vector { featuredOffer(20, 200000) });
        hogModel()->setM_timeCrystals(std::vector { crystalOffer(30, 200000) });
    }

    ShellSession m_offerPages;
    // The game's offer host, as the session gives it.
    StoreSession m_store;
};

TEST_F(SceneSelectPhone, TheListItsPagesAndTilesAreInsideTheScreenAndReachable)
{
    stock();
    ASSERT_EQ(LayoutLoader::deviceVariant(), "iphone");
    auto panel = open();
    ASSERT_TRUE(panel);
    // The panel is laid out at the phone's 480 x 320 points and lifted to the whole scene.
    EXPECT_EQ(panel->view()->bounds().size, (Size { 480, 320 }));
    const Rect lifted = panel->view()->convertRectTo(panel->view()->bounds(), m_root.get());
    EXPECT_NEAR(lifted.minX(), 0, 0.1);
    EXPECT_NEAR(lifted.minY(), 0, 0.1);
    EXPECT_NEAR(lifted.maxX(), 1152, 0.1);
    EXPECT_NEAR(lifted.maxY(), 768, 0.1);

    struct Tab {
        int tab;
        const char* name;
        std::size_t controls; // at least: the tabs, the home button and the page's own
    };
    for (const Tab& t :
        { Tab { SceneSelectPanel::kFeatured, "featured offer", 5 }, Tab { SceneSelectPanel::kMain, "main chapter", 10 },
            Tab { SceneSelectPanel::kCrystal, "crystal offer", 5 } }) {
        SCOPED_TRACE(t.name);
        panel->setActiveTab(t.tab);
        advance(1);
        expectControlsReachable(*panel->view(), *m_root, t.controls);
    }

    // The first tile of the main chapter: six play buttons on the page, and the first one's centre
    // where the tutorial's scene-list step lets a finger through on a phone.
    panel->setActiveTab(SceneSelectPanel::kMain);
    advance(1);
    auto chapter = std::dynamic_pointer_cast<ChapterView>(panel->m_mainStoryChapterViewArray.at(0));
    ASSERT_TRUE(chapter && chapter->isInitialized);
    ASSERT_EQ(chapter->missionTilesArray.size(), 6u);
    const auto& first = chapter->missionTilesArray[0];
    const Point centre = first->view->convertPointTo(first->view->bounds().center(), m_root.get());
    const Value step = TutorialStepTable::overlayData(6, false, 1152, 1.0f);
    const Rect click = TutorialStepTable::rectFrom(step[TutorialStepTable::kClickRectKey]);
    EXPECT_TRUE(click.contains(centre)) << centre.x << "," << centre.y;
    EXPECT_EQ(m_root->hitTest(centre), first->playBtn.get());
}

// A tile the first tap enlarged stays inside the screen, on top of its neighbours and clear of the
// paging arrows.
TEST_F(SceneSelectPhone, AnEnlargedTileStaysInsideTheScreen)
{
    stock();
    auto panel = open();
    ASSERT_TRUE(panel);
    panel->setActiveTab(SceneSelectPanel::kMain);
    advance(1);
    auto chapter = std::dynamic_pointer_cast<ChapterView>(panel->m_mainStoryChapterViewArray.at(0));
    ASSERT_TRUE(chapter && chapter->isInitialized);
    for (std::size_t i : { 0u, 2u, 5u }) {
        SCOPED_TRACE(i);
        const auto& tile = chapter->missionTilesArray.at(i);
        tile->loadScene();
        advance(0.5);
        ASSERT_TRUE(tile->isScaled);
        const Rect shown = tile->view->convertRectTo(tile->view->bounds(), m_root.get());
        EXPECT_GE(shown.minX(), 0);
        EXPECT_GE(shown.minY(), 0);
        EXPECT_LE(shown.maxX(), 1152);
        EXPECT_LE(shown.maxY(), 768);
        EXPECT_EQ(m_root->hitTest(shown.center()), tile->playBtn.get());
        // Nor does it reach under the paging arrows beside the page.
        for (const auto& arrow : { panel->previousChaptersButton, panel->nextChaptersButton }) {
            if (arrow && !arrow->isHidden()) {
                EXPECT_FALSE(shown.intersects(arrow->convertRectTo(arrow->bounds(), m_root.get())))
                    << arrow->accessibilityIdentifier();
            }
        }
    }
}

// The popups a locked tile opens, and the one a newly opened scene brings, stand in the 1152 x 768 point scene as they
// are, which a phone shows at 0.417 of its size: laid out larger there, their texts are at least 10 of the phone's
// points and their buttons inside the screen and under the finger.
TEST_F(SceneSelectPhone, TheLockAndNewScenePopupsAreReadableAndReachable)
{
    mission->unlock_cost = "30";
    mission->reputation = 900;
    const Value lockData = Value::dictionary({ { "gold", 30 }, { "reputation", 900 }, { "mid", "9001" },
        { "mission", Value::object("MissionVO", {}, mission) } });
    const Value premiumData = Value::dictionary({ { "mission", Value::object("MissionVO", {}, mission) } });
    const Value newSceneData
        = Value::dictionary({ { "missions", Value::array({ Value::object("MissionVO", {}, mission) }) } });
    const Value finishData
        = Value::dictionary({ { "missions", Value::array({ Value::object("MissionVO", {}, mission) }) },
            { "is_finish_construction", "true" } });
    const struct {
        const char* popup;
        const Value& data;
        std::size_t controls;
    } cases[] = { { LockScenePopUp::kClassName, lockData, 3 }, { LockPremiumScenePopUp::kClassName, premiumData, 3 },
        { NewScenePopUp::kClassName, newSceneData, 2 }, { NewScenePopUp::kClassName, finishData, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        auto popup = m_views->showPopup(c.popup, nullptr, c.data);
        ASSERT_NE(popup, nullptr);
        std::vector<const Label*> labels;
        std::function<void(const View&)> collect = [&](const View& v) {
            if (v.isHidden())
                return;
            if (auto* label = dynamic_cast<const Label*>(&v); label && !label->text().empty())
                labels.push_back(label);
            for (const auto& sub : v.subviews())
                collect(*sub);
        };
        collect(*popup->view());
        EXPECT_GE(labels.size(), 2u);
        for (const Label* label : labels)
            EXPECT_GE(label->font().size() * GameViewController::kPhoneSceneScale, 10) << label->text();
        // Buy, cancel and close; close and the new scene's own buttons.
        expectControlsReachable(*popup->view(), *m_root, c.controls);
        popup->close();
    }
}

} // namespace
} // namespace tessaly::test
