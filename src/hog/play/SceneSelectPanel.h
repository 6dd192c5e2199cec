/*
 * Holds the state and operations of a chapter picker in which each tab has a page list, a scroll
 * view and a remembered page. The private helpers tabArray, tabScroll and tabPage turn a tab
 * number into those three, so the navigation code is shared by the tabs. initWithDict has to run
 * first, because it creates the pages that the other methods move between.
 */
#pragma once

#include "foundation/NotificationCenter.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "ui/ScrollView.h"

#include <memory>
#include <optional>
#include <vector>

namespace tessaly {

class Button;
class CrystalStoryVO;
class ISceneSelectPage;
class Label;
class StoryVO;

// The full-screen chapter and scene picker: three paged tabs (featured, main, time crystal), one
// chapter per page, built lazily around the page in view.
class SceneSelectPanel : public BasePanel, public ScrollViewDelegate {
public:
    static constexpr const char* kClassName = names::kSceneSelectPanel;
    static constexpr const char* kLayoutName = "SceneSelectorPanel";
    static constexpr const char* kTexts = "TiledSceneSelectPanel";
    static constexpr const char* kOwnTexts = kClassName;
    // setActiveTab uses tab - 1 as an index into its icon table and pairs its buttons in the same
    // order, so these values must stay as they are. 0 is left for no tab chosen yet.
    static constexpr int kFeatured = 1, kMain = 2, kCrystal = 3;
    static constexpr double kNeighbourDelay = 0.25;
    static constexpr double kOpeningFade = 0.5;

    using Page = std::shared_ptr<ISceneSelectPage>;

    SceneSelectPanel();
    ~SceneSelectPanel() override;

    // An empty Value carries no stid, so the opening page is picked automatically.
    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void initializeChapter();
    void setActiveTab(int tab);
    void nextChaptersButtonTouched();
    void previousChaptersButtonTouched();
    void navigateToPage();
    void adjustPagination(int page);
    void initializeCloseChapters(int page);
    void initializeVisibleChapter(int page);
    void initializeChapterAt(int page, int tab);
    void homeButtonClicked();
    void updateEnergyCount();
    void updateTimeCrystalCount();
    bool checkMinimumLevelForFeaturedChapter() const;
    bool checkMinimumLevelForTCChapter() const;
    double pageWidth() const;

    // ScrollViewDelegate
    void scrollViewWillBeginDecelerating(ScrollView&) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

    std::shared_ptr<Label> title, m_title, pageIndicatorText, m_commingSoonLabel, m_energyCount, m_crystalCount;
    std::shared_ptr<ScrollView> m_mainStoryScrollView, m_featuredStoryScrollView, m_timeCrystalStoryScrollView;
    std::shared_ptr<View> m_featuredTab, m_mainStoryTab, m_cristalTab, pageIndicator, m_energyAndCrystalView;
    std::shared_ptr<Button> m_featuredTabNormal, m_featuredTabHighlighted, m_mainStoryTabNormal,
        m_mainStoryTabHighlighted, m_crystalTabNormal, m_crystalTabHighlighted, previousChaptersButton,
        nextChaptersButton;

    // currentPage counts from 0. pages is the page count of the tab last passed to setActiveTab
    // and stays 0 until then.
    int m_currentTab = 0, m_lastTab = 0, currentPage = 0, pages = 0;
    // The page last chosen on each tab, so that switching back returns to it.
    int m_currentMainStoryPage = 0, m_currentFeaturedStoryPage = 0, m_currentTimeCrystalPage = 0;
    // An entry's position is its page index, which also fixes where its view lies in the scroll
    // view.
    std::vector<Page> m_mainStoryChapterViewArray, m_featuredChapterViewArray, m_timeCrystalChapterViewArray;
    bool observing = false;

private:
    void initializeSceneSelect(const Value& data);
    Page createChapterView(int page, std::shared_ptr<StoryVO> story);
    Page createAdChapterView(int page, std::shared_ptr<StoryVO> story, std::shared_ptr<CrystalStoryVO> crystalOffer);
    void choose(int tab, int page);
    std::vector<Page>& tabArray(int tab);
    std::shared_ptr<ScrollView> tabScroll(int tab) const;
    int& tabPage(int tab);
    void addPage(int tab, const Page& page);

    ObserverToken m_energyObserver, m_crystalObserver;
};

} // namespace tessaly
