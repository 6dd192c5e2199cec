/*
 * Builds chapter pages from the story lists in HOGModel, spreads them over three tabs and lets the
 * player move by tab, arrow button or swipe. initWithDict loads the layout, creates the pages and
 * picks the opening tab and page; after a delay initializeChapter shows that pick through
 * setActiveTab. Filling a page is put off until it is in view or next to it. m_currentTab,
 * currentPage and pages describe the tab in view, while a page number kept per tab lets a tab
 * reopen where it was left.
 */
#include "hog/play/SceneSelectPanel.h"

#include "hog/play/ChapterView.h"
#include "hog/play/SceneSelectHelpers.h"
#include "hog/scene/HOGManager.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "shell/ISceneSelectPage.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <cassert>
#include <cmath>

namespace tessaly {

namespace {

using H = SceneSelectHelpers;

bool pad()
{
    return ProgramSettings::isPadDevice();
}

std::shared_ptr<GameRulesVO> rules(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game ? game->gameRules : nullptr;
}

struct TabIcons {
    Rect featured, main, crystal;
};

} // namespace

SceneSelectPanel::SceneSelectPanel()
{
    outlet("title", title);
    outlet("m_title", m_title);
    outlet("pageIndicatorText", pageIndicatorText);
    outlet("m_commingSoonLabel", m_commingSoonLabel);
    outlet("m_energyCount", m_energyCount);
    outlet("m_crystalCount", m_crystalCount);
    outlet("m_mainStoryScrollView", m_mainStoryScrollView);
    outlet("m_featuredStoryScrollView", m_featuredStoryScrollView);
    outlet("m_timeCrystalStoryScrollView", m_timeCrystalStoryScrollView);
    outlet("m_featuredTab", m_featuredTab);
    outlet("m_mainStoryTab", m_mainStoryTab);
    outlet("m_cristalTab", m_cristalTab);
    outlet("pageIndicator", pageIndicator);
    outlet("m_energyAndCrystalView", m_energyAndCrystalView);
    outlet("m_featuredTabNormal", m_featuredTabNormal);
    outlet("m_featuredTabHighlighted", m_featuredTabHighlighted);
    outlet("m_mainStoryTabNormal", m_mainStoryTabNormal);
    outlet("m_mainStoryTabHighlighted", m_mainStoryTabHighlighted);
    outlet("m_crystalTabNormal", m_crystalTabNormal);
    outlet("m_crystalTabHighlighted", m_crystalTabHighlighted);
    outlet("previousChaptersButton", previousChaptersButton);
    outlet("nextChaptersButton", nextChaptersButton);
    action("featuredButtonClicked:", [this](Control&) { setActiveTab(kFeatured); });
    action("mainStoryButtonClicked:", [this](Control&) { setActiveTab(kMain); });
    action("cristalButtonClicked:", [this](Control&) { setActiveTab(kCrystal); });
    action("nextChaptersButtonTouched:", [this](Control&) { nextChaptersButtonTouched(); });
    action("previousChaptersButtonTouched:", [this](Control&) { previousChaptersButtonTouched(); });
    action("homeButtonClicked:", [this](Control&) { homeButtonClicked(); });
}

SceneSelectPanel::~SceneSelectPanel()
{
    // Every offer view stops counting with the panel, on both sale tabs.
    for (auto* list : { &m_featuredChapterViewArray, &m_timeCrystalChapterViewArray, &m_mainStoryChapterViewArray })
        for (const auto& page : *list)
            if (page)
                page->invalidateTimer();
}

// The panel must already be owned by a shared_ptr, since shared_from_this is called below. If the
// layout fails to load, this returns false before anything is observed, built or scheduled.
bool SceneSelectPanel::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    auto r = rules(server());
    if (r && r->m_TC_chapters_enabled) {
        observing = true;
        std::weak_ptr<SceneSelectPanel> weak = std::static_pointer_cast<SceneSelectPanel>(shared_from_this());
        if (auto player = server().model<UserModel>())
            m_energyObserver = NotificationCenter::defaultCenter().observe(
                player->getNotificationNameFromProperties("energy#"), nullptr, [weak](const Notification&) {
                    if (auto self = weak.lock())
                        self->updateEnergyCount();
                });
        m_crystalObserver = NotificationCenter::defaultCenter().observe(
            GameModel::kTimeCrystalCountUpdate, nullptr, [weak](const Notification&) {
                if (auto self = weak.lock())
                    self->updateTimeCrystalCount();
            });
    }
    auto self = std::static_pointer_cast<SceneSelectPanel>(shared_from_this());
    // Aliasing constructor: the pointer shares ownership with the panel but points at its
    // ScrollViewDelegate base, so the object does not get a second, independent owner count.
    std::shared_ptr<ScrollViewDelegate> delegate(self, static_cast<ScrollViewDelegate*>(this));
    for (const auto& scroll : { m_mainStoryScrollView, m_featuredStoryScrollView, m_timeCrystalStoryScrollView })
        if (scroll)
            scroll->setDelegate(delegate);
    H::setText(title, H::uiText("title", kTexts));
    // Has to come before the delayed initializeChapter, which shows the tab and page chosen here.
    initializeSceneSelect(data);
    ViewManager::setCustomFont(*view());
    if (!pad())
        view()->setTransform(view()->transform().translated(336, 224).scaled(2.39999, 2.39999));
    H::setText(m_title, panelText(1, kLayoutName));
    const std::pair<std::shared_ptr<Button>, int> titles[]
        = { { m_featuredTabNormal, 2 }, { m_featuredTabHighlighted, 2 }, { m_mainStoryTabNormal, 3 },
              { m_mainStoryTabHighlighted, 3 }, { m_crystalTabNormal, 4 }, { m_crystalTabHighlighted, 4 } };
    for (const auto& [button, key] : titles)
        if (button)
            button->setTitle(panelText(key, kLayoutName));
    // The view manager fades the panel in over 0.5 s; the chapters are shown when it is in.
    std::weak_ptr<SceneSelectPanel> weak = self;
    // The panel can go away during this delay, hence the weak pointer. Until setActiveTab first
    // runs, pages is 0, so the next button has nowhere to go.
    RunLoop::main().performAfterDelay(kOpeningFade, [weak] {
        if (auto panel = weak.lock())
            panel->initializeChapter();
    });
    return true;
}

void SceneSelectPanel::updateEnergyCount()
{
    auto player = server().model<UserModel>();
    H::setText(m_energyCount, std::to_string(player ? player->energy() : 0));
}

void SceneSelectPanel::updateTimeCrystalCount()
{
    auto game = server().model<GameModel>();
    auto material = game ? game->getTimeCrystalMaterial() : nullptr;
    H::setText(m_crystalCount, material && material->count ? *material->count : std::string("0"));
}

// Needs the rules, the enabled flag and a player; lacking one of them gives false. The minimum
// itself is enough: with a minimum of 10, level 10 passes and level 9 does not.
bool SceneSelectPanel::checkMinimumLevelForFeaturedChapter() const
{
    auto r = rules(server());
    auto player = server().model<UserModel>();
    return r && r->m_featured_chapters_enabled && player && player->level() >= r->m_minLevelFeaturedChapter;
}

bool SceneSelectPanel::checkMinimumLevelForTCChapter() const
{
    auto r = rules(server());
    auto player = server().model<UserModel>();
    return r && r->m_TC_chapters_enabled && player && player->level() >= r->m_minLevelTCChapter;
}

// Used for scroll offsets, so it must agree with the page frames, which off the iPad are built
// with a literal 480. There page 3 starts at x = 1440.
double SceneSelectPanel::pageWidth() const
{
    return pad() ? ViewManager::screenWidthPoints() : 480;
}

// A value other than kFeatured or kCrystal selects the main story list, including the initial
// m_currentTab of 0. tabScroll and tabPage fall back the same way, so the three stay in step.
std::vector<SceneSelectPanel::Page>& SceneSelectPanel::tabArray(int tab)
{
    return tab == kFeatured ? m_featuredChapterViewArray
        : tab == kCrystal   ? m_timeCrystalChapterViewArray
                            : m_mainStoryChapterViewArray;
}

std::shared_ptr<ScrollView> SceneSelectPanel::tabScroll(int tab) const
{
    return tab == kFeatured ? m_featuredStoryScrollView
        : tab == kCrystal   ? m_timeCrystalStoryScrollView
                            : m_mainStoryScrollView;
}

int& SceneSelectPanel::tabPage(int tab)
{
    return tab == kFeatured ? m_currentFeaturedStoryPage
        : tab == kCrystal   ? m_currentTimeCrystalPage
                            : m_currentMainStoryPage;
}

// Stores the page as the tab's remembered one too, because setActiveTab reloads currentPage from
// there and would otherwise lose the choice. A later call replaces an earlier one;
// initializeSceneSelect relies on this.
void SceneSelectPanel::choose(int tab, int page)
{
    m_currentTab = tab;
    currentPage = page;
    tabPage(tab) = page;
}

void SceneSelectPanel::addPage(int tab, const Page& page)
{
    tabArray(tab).push_back(page);
    if (auto scroll = tabScroll(tab); scroll && page->view())
        scroll->addSubview(page->view());
}

// Lays pages side by side: page 2 gets x = 960 on the phone. The index has to be the position the
// page will take in its tab's list, because scroll offsets are worked out from that position.
SceneSelectPanel::Page SceneSelectPanel::createChapterView(int page, std::shared_ptr<StoryVO> story)
{
    const Rect frame = pad() ? Rect { page * pageWidth(), 0, pageWidth(), 600 } : Rect { page * 480.0, 0, 480, 250 };
    auto chapter = std::make_shared<ChapterView>(frame, server().handle(), HOGManager::of(viewManager()));
    chapter->m_storyVO = std::move(story);
    return chapter;
}

SceneSelectPanel::Page SceneSelectPanel::createAdChapterView(
    int page, std::shared_ptr<StoryVO> story, std::shared_ptr<CrystalStoryVO> crystalOffer)
{
    const Rect frame = pad() ? Rect { page * pageWidth(), 20, pageWidth(), 624 } : Rect { page * 480.0, 0, 480, 250 };
    return ISceneSelectPage::makeOfferPage(frame, std::move(story), std::move(crystalOffer));
}

// Creates the pages in the order crystal, featured, main and chooses the opening one on the way. A
// requested stid wins over the automatic rules and skips the level checks. Without a request, the
// first running offer that passes the checks is taken and blocks later automatic choices, while an
// unlocked story with an active quest can still be replaced by a later match.
void SceneSelectPanel::initializeSceneSelect(const Value& data)
{
    std::optional<int> requested;
    if (data.isKeyed() && !data["stid"].isNullish())
        requested = H::toInt(data["stid"]);
    bool crystalOpen = !requested;
    bool featuredOpen = !requested;
    auto r = rules(server());
    auto game = server().model<GameModel>();
    auto model = server().model<HOGModel>();
    const std::int64_t now = game ? game->m_currentServerTime : 0;
    const bool crystalEnabled = r && r->m_TC_chapters_enabled;
    if (crystalEnabled) {
        updateEnergyCount();
        updateTimeCrystalCount();
    } else {
        H::setHidden(m_energyAndCrystalView, true);
    }
    H::setHidden(m_commingSoonLabel, true);
    m_currentFeaturedStoryPage = m_currentMainStoryPage = m_currentTimeCrystalPage = 0;
    if (!model)
        return;
    if (crystalEnabled && model->m_timeCrystalsArray()) {
        model->sortTCStoriesArray();
        for (const auto& story : *model->m_timeCrystalsArray()) {
            if (!story)
                continue;
            auto offer = model->getTCStoryWithStid(story->stid);
            // Taken from the list size rather than a loop count, so a story without a page leaves
            // no gap: if the second of three is skipped, the third gets index 1.
            const int index = static_cast<int>(m_timeCrystalChapterViewArray.size());
            // An unlocked story gets a full chapter and a locked one an offer page while its offer
            // runs. A locked story without a running offer gets no page.
            if (game && game->isStoryUnlocked(story->stid)) {
                auto page = createChapterView(index, story);
                std::static_pointer_cast<ChapterView>(page)->tcStoryVO = offer;
                addPage(kCrystal, page);
                if ((crystalOpen && checkMinimumLevelForTCChapter() && model->isStoryQuestActive(*story))
                    || requested == story->stid)
                    choose(kCrystal, index);
            } else if (offer && offer->m_endDate > now) {
                auto page = createAdChapterView(index, story, offer);
                // Without the store's offer page the chapter has no page until it is bought.
                if (!page)
                    continue;
                addPage(kCrystal, page);
                // Clearing crystalOpen ends the automatic choice: the rest of this loop and the
                // featured and main loops below test the flag before they choose.
                if (crystalOpen && !H::tutorial(HOGManager::of(viewManager())) && checkMinimumLevelForTCChapter()) {
                    choose(kCrystal, index);
                    crystalOpen = false;
                }
                if (requested == story->stid)
                    choose(kCrystal, index);
            }
        }
    }
    if (r && r->m_featured_chapters_enabled && model->m_featuredStoriesArray()) {
        model->sortFeaturedStoriesArray();
        for (const auto& story : *model->m_featuredStoriesArray()) {
            if (!story)
                continue;
            const int index = static_cast<int>(m_featuredChapterViewArray.size());
            if (game && game->isStoryUnlocked(story->stid)) {
                addPage(kFeatured, createChapterView(index, story));
                if ((featuredOpen && crystalOpen && checkMinimumLevelForFeaturedChapter()
                        && model->isStoryQuestActive(*story))
                    || requested == story->stid)
                    choose(kFeatured, index);
            } else if (auto offer = model->getFeaturedStoryWithStid(story->stid); offer && offer->m_endDate > now) {
                auto page = createAdChapterView(index, story, nullptr);
                if (!page)
                    continue;
                addPage(kFeatured, page);
                if (featuredOpen && crystalOpen && !H::tutorial(HOGManager::of(viewManager()))
                    && checkMinimumLevelForFeaturedChapter()) {
                    choose(kFeatured, index);
                    featuredOpen = false;
                }
                if (requested == story->stid)
                    choose(kFeatured, index);
            }
        }
    }
    if (model->m_mainStoriesArray()) {
        for (const auto& story : *model->m_mainStoriesArray()) {
            if (!story)
                continue;
            const int index = static_cast<int>(m_mainStoryChapterViewArray.size());
            addPage(kMain, createChapterView(index, story));
            // Without a request, the page of the last main story with an active quest is
            // remembered even when an offer has taken the opening view, so the main tab opens
            // there later. The opening choice itself moves here only if no crystal or featured
            // offer was taken.
            if (!requested && model->isStoryQuestActive(*story)) {
                m_currentMainStoryPage = index;
                if (crystalOpen && featuredOpen)
                    choose(kMain, index);
            } else if (requested == story->stid) {
                choose(kMain, index);
            }
        }
    }
    // 0 means nothing was chosen, for example because no quest is active or the requested story
    // got no page. The main tab is then the default.
    if (m_currentTab == 0) {
        m_currentTab = kMain;
        currentPage = m_currentMainStoryPage;
    }
}

// Switches to a tab at the page it was last left on. The tab must be 1 to 3, because the icon
// table is indexed with tab - 1. m_currentTab and pages are set first, since
// initializeCloseChapters and adjustPagination read them.
void SceneSelectPanel::setActiveTab(int tab)
{
    m_currentTab = tab;
    pages = static_cast<int>(tabArray(tab).size());
    currentPage = tabPage(tab);
    for (int t : { kFeatured, kMain, kCrystal })
        H::setHidden(tabScroll(t), t != tab);
    if (tab == kMain || pages != 0) {
        H::setHidden(m_commingSoonLabel, true);
    } else {
        H::setText(m_commingSoonLabel,
            H::uiText(tab == kFeatured ? "featuredComingSoon" : "timeCrystalComingSoon", kOwnTexts));
        H::setHidden(m_commingSoonLabel, false);
    }
    const std::pair<std::shared_ptr<Button>, std::shared_ptr<Button>> buttons[]
        = { { m_featuredTabNormal, m_featuredTabHighlighted }, { m_mainStoryTabNormal, m_mainStoryTabHighlighted },
              { m_crystalTabNormal, m_crystalTabHighlighted } };
    for (int t = 1; t <= 3; ++t) {
        H::setHidden(buttons[t - 1].first, t == tab);
        H::setHidden(buttons[t - 1].second, t != tab);
    }
    // (x, y, size) of the three tab icons per tab shown, iPad then iPhone.
    static const double icons[3][2][3][3] = {
        { { { 50, 35, 45 }, { 389, 47, 40 }, { 707, 47, 40 } }, { { 20, 13, 20 }, { 183, 18, 15 }, { 332, 18, 15 } } },
        { { { 60, 45, 40 }, { 379, 37, 45 }, { 707, 47, 40 } }, { { 30, 18, 15 }, { 173, 13, 20 }, { 332, 18, 15 } } },
        { { { 60, 45, 40 }, { 389, 47, 40 }, { 697, 37, 45 } }, { { 30, 18, 15 }, { 183, 18, 15 }, { 322, 13, 20 } } },
    };
    const std::shared_ptr<View> tabIcons[] = { m_featuredTab, m_mainStoryTab, m_cristalTab };
    for (int i = 0; i < 3; ++i)
        if (tabIcons[i]) {
            // The shown tab's icon is larger and sits further up and left: on the iPad the middle
            // one goes from (389, 47) at 40 points to (379, 37) at 45.
            const auto& e = icons[tab - 1][pad() ? 0 : 1][i];
            tabIcons[i]->setFrame({ e[0], e[1], e[2], e[2] });
        }
    auto scroll = tabScroll(tab);
    H::setHidden(scroll, false);
    // initializeCloseChapters asserts on an index outside the list, so an empty tab must not reach
    // it.
    if (pages != 0)
        initializeCloseChapters(currentPage);
    if (scroll) {
        scroll->setContentSize(pad() ? Size { pages * 1024.0, 600 } : Size { pages * 480.0, 270 });
        scroll->setContentOffset({ currentPage * pageWidth(), 0 }, false);
    }
    adjustPagination(currentPage);
}

void SceneSelectPanel::initializeChapter()
{
    setActiveTab(m_currentTab);
    auto scroll = tabScroll(m_currentTab);
    if (!scroll)
        return;
    // Locked first and unlocked again only outside the tutorial, so while the tutorial runs this
    // scroll view stays locked.
    scroll->setScrollEnabled(false);
    if (H::tutorial(HOGManager::of(viewManager())))
        return;
    scroll->setScrollEnabled(true);
    scroll->setContentOffset({ currentPage * pageWidth(), 0 }, false);
    adjustPagination(currentPage);
}

// Fills the page in view at once and its neighbours after kNeighbourDelay, so the visible page
// does not wait for them. With 3 pages, page 0 schedules just page 1, and page 1 schedules pages 2
// and 0.
void SceneSelectPanel::initializeCloseChapters(int page)
{
    const int count = static_cast<int>(tabArray(m_currentTab).size());
    if (page < 0 || page >= count) {
        assert(!"Chapter index is invalid!");
        return;
    }
    initializeVisibleChapter(page);
    std::weak_ptr<SceneSelectPanel> weak = std::static_pointer_cast<SceneSelectPanel>(shared_from_this());
    // Captured because the player may switch tabs during the delay; initializeChapterAt then drops
    // the call instead of filling the same index on another tab.
    const int tab = m_currentTab;
    for (int neighbour : { page + 1, page - 1 }) {
        if (neighbour < 0 || neighbour >= count)
            continue;
        RunLoop::main().performAfterDelay(kNeighbourDelay, [weak, neighbour, tab] {
            if (auto self = weak.lock())
                self->initializeChapterAt(neighbour, tab);
        });
    }
}

// Icon images are loaded here for the page in view; a neighbour gets its own once it becomes the
// visible page.
void SceneSelectPanel::initializeVisibleChapter(int page)
{
    initializeChapterAt(page, m_currentTab);
    const auto& list = tabArray(m_currentTab);
    if (page >= 0 && page < static_cast<int>(list.size()))
        list[page]->loadChapterIconImages();
}

// A page is initialized again whenever it comes back into view or next to it, so a page's
// initializeChapter has to cope with repeated calls.
void SceneSelectPanel::initializeChapterAt(int page, int tab)
{
    if (tab != m_currentTab)
        return;
    const auto& list = tabArray(tab);
    if (page < 0 || page >= static_cast<int>(list.size())) {
        assert(!"Chapter index is invalid!");
        return;
    }
    list[page]->initializeChapter();
}

void SceneSelectPanel::nextChaptersButtonTouched()
{
    if (currentPage + 1 <= pages - 1) {
        ++currentPage;
        navigateToPage();
    }
}

void SceneSelectPanel::previousChaptersButtonTouched()
{
    if (currentPage > 0) {
        --currentPage;
        navigateToPage();
    }
}

// Expects currentPage to have been changed already, then brings the scroll position, the
// remembered page, the arrows and the page contents into line with it.
void SceneSelectPanel::navigateToPage()
{
    if (auto scroll = tabScroll(m_currentTab))
        scroll->setContentOffset({ currentPage * pageWidth(), 0 }, true);
    tabPage(m_currentTab) = currentPage;
    adjustPagination(currentPage);
    initializeCloseChapters(currentPage);
}

// The page counts from 0 but is shown from 1: page 1 of 3 reads 2 / 3 with both arrows visible. An
// empty tab hides indicator and arrows, a single page just the arrows.
void SceneSelectPanel::adjustPagination(int page)
{
    if (pages == 0) {
        H::setHidden(pageIndicatorText, true);
        H::setHidden(previousChaptersButton, true);
        H::setHidden(nextChaptersButton, true);
        return;
    }
    H::setHidden(previousChaptersButton, page + 1 <= 1 || pages == 1);
    H::setHidden(nextChaptersButton, page + 1 >= pages || pages == 1);
    H::setHidden(pageIndicatorText, false);
    H::setText(
        pageIndicatorText, std::to_string(page + 1) + " / " + std::to_string(pages) + " " + panelText(5, kLayoutName));
}

void SceneSelectPanel::scrollViewWillBeginDecelerating(ScrollView&)
{
    m_lastTab = m_currentTab;
}

void SceneSelectPanel::scrollViewDidEndDecelerating(ScrollView& scrollView)
{
    // After a tab change this offset belongs to the old tab and must not become the new tab's
    // page. The test for no pages also protects the clamp below, whose upper bound would be -1.
    if (m_lastTab != m_currentTab || pages == 0)
        return;
    const double width = scrollView.frame().size.width;
    // Rounds to the nearest page: an offset of 1000 at width 480 is about 2.08, so page 2. A width
    // of 0 gives page 0 instead of a division by zero.
    int page = width > 0 ? static_cast<int>(std::lround(scrollView.contentOffset().x / width)) : 0;
    currentPage = std::clamp(page, 0, pages - 1);
    tabPage(m_currentTab) = currentPage;
    initializeCloseChapters(currentPage);
    adjustPagination(currentPage);
    H::playSound("WindowOpen");
}

// The panel closes when the fade has finished, while the sound starts along with it. The callback
// holds the panel weakly, so nothing is closed if the panel is already gone.
void SceneSelectPanel::homeButtonClicked()
{
    std::weak_ptr<SceneSelectPanel> weak = std::static_pointer_cast<SceneSelectPanel>(shared_from_this());
    auto panelView = view();
    View::animate(
        0.5, [panelView] { panelView->setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock())
                self->close();
        });
    H::playSound("ClosePopup");
}

} // namespace tessaly
