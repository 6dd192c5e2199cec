/*
 * Fills one chapter page: a tile for each scene, the star total and, for a story with an end date,
 * a countdown. The constructor loads the layout, and initializeChapter then runs once to create
 * the tiles, the timer and the observers. It ends in refreshChapter, which recomputes locks, stars
 * and progress bars from the game model and runs again whenever a scene is unlocked. The refresh
 * and the loading of thumbnails log an error and do nothing before that first set-up.
 */
#include "hog/play/ChapterView.h"

#include "foundation/ConsoleLog.h"
#include "hog/play/HOGSceneSelectTile.h"
#include "hog/play/SceneSelectHelpers.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/Utils.h"
#include "server/texts/UITextManager.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "shell/ViewManager.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

using H = SceneSelectHelpers;

} // namespace

ServerSession& ChapterView::server() const
{
    return ServerSession::of(m_server);
}

ChapterView::ChapterView(const Rect& frame, std::weak_ptr<ServerSession> server, std::weak_ptr<HOGManager> coordinator)
    : m_server(std::move(server))
    , m_coordinator(std::move(coordinator))
{
    outlet("view", m_view);
    outlet("scene1", scene1);
    outlet("scene2", scene2);
    outlet("scene3", scene3);
    outlet("scene4", scene4);
    outlet("scene5", scene5);
    outlet("scene6", scene6);
    outlet("chapterTitle", chapterTitle);
    outlet("starText", starText);
    outlet("expireTimeLabel", expireTimeLabel);
    outlet("clockImageView", clockImageView);
    auto loaded = LayoutLoader::load(kLayoutName, *this);
    if (!loaded)
        ConsoleLog::error(loaded.error());
    // If the layout could not be loaded, a plain view takes its place, so view() is never null
    // after construction. The other outlets may still be null, hence the checks wherever they are
    // used.
    if (!m_view)
        m_view = std::make_shared<View>(frame);
    m_view->setFrame(frame);
    // The clock and its label stay hidden until initializeChapter finds a tcStoryVO.
    H::setHidden(clockImageView, true);
    H::setHidden(expireTimeLabel, true);
}

ChapterView::~ChapterView()
{
    invalidateTimer();
    for (const auto& tile : missionTilesArray) {
        if (tile->view)
            tile->view->removeFromSuperview();
        if (tile->questView)
            tile->questView->removeFromSuperview();
    }
}

// Splits at each dash and takes the second part only when there are exactly two. "One-Harbour"
// gives "Harbour", "Harbour" stays whole, and "A-B-C" gives "A". Spaces around the dash are kept,
// and empty text gives an empty title.
std::string ChapterView::chapterTitleFrom(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (auto at = text.find('-'); at != std::string::npos; at = text.find('-', start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts.size() == 2 ? parts[1] : parts[0];
}

void ChapterView::initializeChapter()
{
    // A second run would add another set of tiles to the same slots and start a second timer.
    if (isInitialized)
        return;
    const std::shared_ptr<View> slots[kSlots] = { scene1, scene2, scene3, scene4, scene5, scene6 };
    const auto missions = m_storyVO ? m_storyVO->missionRecords() : std::vector<std::shared_ptr<MissionVO>>();
    // Mission and slot share the index, so a null mission leaves its slot empty instead of moving
    // the later ones up. Missions beyond the sixth get no tile.
    for (std::size_t i = 0; i < missions.size() && i < kSlots; ++i) {
        if (!missions[i])
            continue;
        auto tile = std::make_shared<HOGSceneSelectTile>(m_server, m_coordinator);
        tile->chapterView = this;
        if (slots[i])
            tile->addAsSubView(*slots[i]);
        // Kept even if its slot is missing from the layout, so its stars still count in the
        // chapter's total.
        missionTilesArray.push_back(tile);
        tile->initializeTile(missions[i]);
    }
    if (tcStoryVO) {
        H::setHidden(expireTimeLabel, false);
        H::setHidden(clockImageView, false);
        auto game = server().model<GameModel>();
        // Seconds left by the server's clock: an end at 5000 with the server at 4400 leaves 600.
        // Below 1 the offer is shown as expired and no timer starts.
        m_remainingTime = static_cast<int>(tcStoryVO->m_endDate - (game ? game->m_currentServerTime : 0));
        if (m_remainingTime < 1) {
            H::setText(expireTimeLabel, H::uiText("offer_expired", kTexts));
        } else {
            // The page owns the timer, so a strong capture would form a cycle and keep both alive.
            // weak_from_this also needs the page to be held by a shared_ptr already, which is why
            // this cannot be done in the constructor.
            std::weak_ptr<ChapterView> weak = weak_from_this();
            m_countdownTimer = RunLoop::main().scheduleTimer(1.0, true, [weak](Timer&) {
                if (auto self = weak.lock())
                    self->updateTime();
            });
            m_foregroundObserver = NotificationCenter::defaultCenter().observe(
                IMainViewController::kUserDataUpdatedInEnteringForeground, nullptr, [weak](const Notification&) {
                    if (auto self = weak.lock())
                        self->applicationComesFromBackground();
                });
        }
    }
    ViewManager::setCustomFont(*m_view);
    const std::string key = (m_storyVO ? m_storyVO->name.value_or("") : std::string()) + ".title";
    // When no text is found, the key itself goes through the same split and becomes the title.
    H::setText(chapterTitle, chapterTitleFrom(UITextManager::getStoriesTextByKey(key).value_or(key)));
    // Must be set before the refresh below, which returns early on an uninitialized page.
    isInitialized = true;
    std::weak_ptr<ChapterView> weak = weak_from_this();
    m_unlockObserver
        = NotificationCenter::defaultCenter().observe(GameModel::kSceneUnlocked, nullptr, [weak](const Notification&) {
              if (auto self = weak.lock())
                  self->refreshChapter();
          });
    refreshChapter();
}

void ChapterView::refreshChapter()
{
    if (!isInitialized) {
        ConsoleLog::error("Chapter is NOT yet initialized in refreshChapter!");
        return;
    }
    auto game = server().model<GameModel>();
    auto model = server().model<HOGModel>();
    int sum = 0;
    int maximum = 0;
    for (const auto& tile : missionTilesArray) {
        tile->refreshTile();
        const auto& mission = *tile->missionVO;
        // The first field of a mastery record is read as its star count and the third, further
        // down, as the score it takes.
        const auto reached = game ? game->getMasteryFor(mission.total_score) : std::nullopt;
        const int stars = reached ? H::toInt(std::optional<std::string>((*reached)[0])) : 0;
        if (model && model->isPlayable(mission)) {
            tile->activateTile();
            tile->fillStarsOnTile(stars);
        } else {
            tile->lockTile();
        }
        // Locked scenes count too, in both sums: six tiles give a maximum of 24, whatever can be
        // played.
        sum += stars;
        maximum += 4;
        // Looks up the level after the one reached; no record means the top has been reached, and
        // the bar is then emptied and the completed label shown.
        const auto next = game ? game->getMastery(stars + 1) : std::nullopt;
        if (next) {
            const int threshold = H::toInt(std::optional<std::string>((*next)[2]));
            std::string text = H::uiText("points_to_achieve", kTexts);
            H::replaceAll(text, "%numPoints%", ViewManager::getCommaSeparatedString(threshold - mission.total_score));
            H::setText(tile->starViewText, text);
            // The bar is 131 wide when full. A score of 5000 against a threshold of 20000 gives
            // 0.25 * 131 = 32.75, cut to 32. The float casts prevent an integer division that
            // would give 0, and a threshold of 0 is skipped because it cannot divide.
            if (tile->repPercentageView && threshold != 0) {
                Rect f = tile->repPercentageView->frame();
                f.size.width
                    = static_cast<int>(static_cast<float>(mission.total_score) / static_cast<float>(threshold) * 131);
                tile->repPercentageView->setFrame(f);
            }
        } else {
            H::setText(tile->starViewText, H::uiText("four_star_completed", kTexts));
            H::setHidden(tile->completeLabel, false);
            if (tile->repPercentageView) {
                Rect f = tile->repPercentageView->frame();
                f.size.width = 0;
                tile->repPercentageView->setFrame(f);
            }
        }
    }
    // With both placeholders removed, only the wording between the numbers is left: a text like
    // "%numStars% / %totalStars%" yields " / ", and 7 of 24 stars read "7 / 24".
    std::string separator = H::uiText("starNum", kTexts);
    H::replaceAll(separator, "%numStars%", "");
    H::replaceAll(separator, "%totalStars%", "");
    H::setText(starText, std::to_string(sum) + separator + std::to_string(maximum));
}

void ChapterView::loadChapterIconImages()
{
    if (!isInitialized) {
        ConsoleLog::error("Chapter is NOT yet initialized in loadChapterIconImages!");
        return;
    }
    for (const auto& tile : missionTilesArray)
        tile->loadThumnailImage();
}

void ChapterView::invalidateTimer()
{
    // Resetting after the invalidation lets the destructor, the last tick and outside callers each
    // call this without checking whether a timer is still there.
    if (m_countdownTimer)
        m_countdownTimer->invalidate();
    m_countdownTimer.reset();
}

void ChapterView::updateTime()
{
    --m_remainingTime;
    // The tick that goes from 1 to 0 shows the expired text and stops the timer, so the number
    // never runs below zero here.
    if (m_remainingTime < 1) {
        H::setText(expireTimeLabel, H::uiText("offer_expired", kTexts));
        invalidateTimer();
        return;
    }
    H::setText(expireTimeLabel, Utils::getLocalReadableTimeFromSeconds(m_remainingTime));
}

void ChapterView::applicationComesFromBackground()
{
    auto game = server().model<GameModel>();
    // Ticks missed in the background would leave the count too high, so it is taken afresh from
    // the server's time. The label follows at the next tick.
    if (tcStoryVO)
        m_remainingTime = static_cast<int>(tcStoryVO->m_endDate - (game ? game->m_currentServerTime : 0));
}

} // namespace tessaly
