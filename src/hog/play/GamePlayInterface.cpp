/*
 * Carries the part of a hidden-object play that the game modes share: putting the bars on screen,
 * pricing and scoring finds, and closing the play. For a find, updateScoreAt extends the combo
 * chain and shows the points, while recordFind adds it to the progress record that
 * sceneProgressRecord later encodes. itemBonusCount and _bonusTimer hold the chain between them: a
 * set timer means the chain is open. computeScores has to run before the first find, since both
 * point values start at 0. Objects must be owned by a shared_ptr, because the timer callbacks
 * reach them through weak_from_this.
 */
#include "hog/play/GamePlayInterface.h"

#include "hog/play/BlitzHOGGameplay.h"
#include "hog/play/FlashLightGamePlayController.h"
#include "hog/play/ParadoxHOGGameplay.h"
#include "hog/play/SceneProgressVO.h"
#include "hog/play/StandardHOGGamePlay.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/ItemVO.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/SceneItemsVO.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/texts/UITextManager.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tessaly {

namespace {

// The sizes are compared first because this form of std::equal reads b as far as a reaches. The
// casts to unsigned char keep tolower defined for characters with negative values.
bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The leading integer of a decimal text, as the mission record's numbers are read; none when the
// text does not start with one.
std::optional<long long> leadingInteger(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    const char* begin = text->c_str();
    char* end = nullptr;
    // strtoll stops at the first character that is no digit, so "12 items" gives 12, while "items"
    // leaves end at begin and gives none.
    const long long n = std::strtoll(begin, &end, 10);
    if (end == begin)
        return std::nullopt;
    return n;
}

} // namespace

// Never returns null: an unknown number is traced and played as the standard mode.
std::shared_ptr<GamePlayInterface> GamePlayInterface::createForMode(int mode, std::weak_ptr<ViewManager> views)
{
    switch (mode) {
    case SceneItemsVO::kModeStandard: return std::make_shared<StandardHOGGamePlay>(std::move(views));
    case SceneItemsVO::kModeFlashlight: return std::make_shared<FlashLightGamePlayController>(std::move(views));
    case SceneItemsVO::kModeParadox: return std::make_shared<ParadoxHOGGameplay>(std::move(views));
    case SceneItemsVO::kModeBlitz: return std::make_shared<BlitzHOGGameplay>(std::move(views));
    default:
        TRACE_LINE(kTraceWarn, "no play mode {}: standard play", mode);
        return std::make_shared<StandardHOGGamePlay>(std::move(views));
    }
}

GamePlayInterface::GamePlayInterface(std::weak_ptr<ViewManager> views)
    : sceneProgVO(std::make_shared<SceneProgressVO>())
    , startGameTime(static_cast<std::int32_t>(RunLoop::main().now()))
    , m_views(std::move(views))
{
}

SceneSession& GamePlayInterface::scenes() const
{
    return coordinator()->scenes();
}

ServerSession& GamePlayInterface::server() const
{
    return coordinator()->server();
}

// The bars come from the scene session and outlive this object, so their views must be taken off
// the layer here. Both timers are cancelled so that no callback stays pending for a play that is
// gone.
GamePlayInterface::~GamePlayInterface()
{
    if (_bonusTimer)
        _bonusTimer->invalidate();
    if (m_saveTimer)
        m_saveTimer->invalidate();
    if (hogBottomHud && hogBottomHud->view)
        hogBottomHud->view->removeFromSuperview();
    if (hogTopHud && hogTopHud->view)
        hogTopHud->view->removeFromSuperview();
    if (settingMenu)
        settingMenu->removeFromSuperview();
}

void GamePlayInterface::wireHuds()
{
    auto views = this->views();
    const auto& layer = views ? views->hogLayer() : nullptr;
    hogBottomHud = scenes().bottomHud();
    hogBottomHud->reset_pic_hint();
    if (layer)
        layer->addSubview(hogBottomHud->view);
    hogTopHud = scenes().topHud();
    hogTopHud->updateData();
    if (layer)
        layer->addSubview(hogTopHud->view);
    // The bar outlives plays: it shows this play's chain, not the last one's.
    hogTopHud->updateComboWithValue(itemBonusCount - 1);
}

void GamePlayInterface::initializeView()
{
    wireHuds();
    setItemBonusCount(1);
}

void GamePlayInterface::objectFoundInstance(const std::string&, const std::shared_ptr<MovieClip>& clip, int x, int y)
{
    TRACE_LINE(kTraceInfo, "tap on {} at {},{}", clip ? clip->_name().value_or("") : std::string(), x, y);
}

void GamePlayInterface::showSceneComplete(const Value&)
{
    TRACE_LINE(kTraceInfo, "scene complete");
}

Value GamePlayInterface::sceneProgressRecord()
{
    // The ids are copied in at encoding time, so the record carries them as they stand now, not as
    // they were when the play was made.
    sceneProgVO->mdid = mdid;
    sceneProgVO->mid = mid;
    sceneProgVO->sid = sid;
    sceneProgVO->logProperties();
    return sceneProgVO->encode();
}

std::int32_t GamePlayInterface::pointsPerItem(
    const std::optional<std::string>& baseScore, const std::optional<std::string>& limit)
{
    // A limit of 0 or less stops here, which also keeps the division below from dividing by zero.
    // A base of "1000" with a limit of "12" gives 83, the fraction dropped; a missing base counts
    // as 0.
    const auto items = leadingInteger(limit);
    if (!items || *items <= 0) {
        TRACE_LINE(kTraceErr, "hidden_items_limit '{}' is no item count: no points per item", limit.value_or(""));
        return 0;
    }
    return static_cast<std::int32_t>(leadingInteger(baseScore).value_or(0) / *items);
}

void GamePlayInterface::computeScores()
{
    std::shared_ptr<MissionVO> mission;
    if (auto models = server().models())
        if (auto game = models->getModelAs<GameModel>(GameModel::kClassName))
            mission = game->currentMission;
    // Without a current mission both texts are missing, so the shared path traces the problem and
    // finds score 0.
    scorePerItem = mission ? pointsPerItem(mission->reward_base_score, mission->hidden_items_limit)
                           : pointsPerItem(std::nullopt, std::nullopt);
    scorePerBonus = static_cast<std::int32_t>(scorePerItem * 0.5);
}

// The count runs one ahead of the finds in the chain: 1 means no chain, 2 one find, 3 two finds.
// The bar is given the number of finds, hence count - 1.
void GamePlayInterface::setItemBonusCount(std::int32_t count)
{
    itemBonusCount = count;
    if (hogTopHud)
        hogTopHud->updateComboWithValue(count - 1);
}

void GamePlayInterface::animBonusDone()
{
    if (_bonusTimer)
        _bonusTimer->invalidate();
    // The reset matters as much as the invalidation: updateScoreAt takes an empty _bonusTimer as
    // the sign to begin a new chain at 2.
    _bonusTimer.reset();
    setItemBonusCount(1);
}

void GamePlayInterface::updateScoreAt(double x, double y)
{
    auto model = server().model<SceneModel>();
    // The chain grows only while items are still sought, which is why a mode has to call this
    // before removing the found item. Each find cancels the old timer and opens a full new window,
    // so the chain lasts as long as no gap reaches kComboSeconds.
    if (model && !model->getValidItemsCurrentlySeeking().empty()) {
        if (!_bonusTimer) {
            setItemBonusCount(2);
        } else {
            setItemBonusCount(itemBonusCount + 1);
            _bonusTimer->invalidate();
        }
        std::weak_ptr<GamePlayInterface> weak = weak_from_this();
        _bonusTimer = RunLoop::main().performAfterDelay(kComboSeconds, [weak] {
            if (auto self = weak.lock())
                self->animBonusDone();
        });
    }
    // With 83 per item and 41 per bonus, the first find of a chain (count 2) earns 83, the second
    // (count 3) 124 and the third 165.
    const std::int32_t points = scorePerItem + scorePerBonus * (itemBonusCount - 2);
    auto views = this->views();
    const Point at { x, y };
    if (views)
        views->addToAwardEffectQueueWithTimeDelay(
            0, at, "+" + ViewManager::getCommaSeparatedString(points), 0, 0, false);
    // The text shows the finds in the chain, "2X" at count 3. The sound index starts at 0 for
    // count 3 and stays at 3 from count 6 on; the test for 3 keeps it from going negative.
    if (itemBonusCount >= 3) {
        const std::string text = UITextManager::getPanelTextByKey(kComboTextKey, kTopHudPanel).value_or("");
        if (views)
            views->addToAwardEffectQueueWithTimeDelay(kComboTextDelay, Point { x, y + kComboTextOffset },
                std::to_string(itemBonusCount - 1) + "X " + text, 0, 0, false);
        playSound(kComboSounds[std::min(itemBonusCount, 6) - 3]);
    }
    playSound(kFoundSound);
    if (hogTopHud)
        hogTopHud->updateScoreWithValue(points);
}

bool GamePlayInterface::isItemVOInMovieClip(const ItemVO& item, MovieClip& clip)
{
    const std::string& clipObject = clip.getObjectName();
    if (item.objectName.empty() || clipObject.empty()) {
        TRACE_LINE(kTraceErr, "no object name found in item/clip name");
        return false;
    }
    if (!equalIgnoringCase(item.objectName, clipObject))
        return false;
    TRACE_LINE(kTraceInfo, "itemName={}, itemObjectName={}, clipName={}, clipObjectName={}, MATCHED",
        item.name.value_or(""), item.objectName, clip._name().value_or(""), clipObject);
    return true;
}

void GamePlayInterface::recordFind(const ItemVO& item)
{
    // Start and find times come from the same run loop clock. A missing id or name is stored as an
    // empty string, so each find still has its entry.
    sceneProgVO->addFind(item.siid.value_or(""), RunLoop::main().now() - startGameTime);
    m_foundNames.push_back(item.name.value_or(""));
}

void GamePlayInterface::endPlay(double saveDelay)
{
    // Later calls do nothing, so the sound plays once and one save is scheduled, even if several
    // events report the end of the play.
    if (m_ended)
        return;
    m_ended = true;
    playSound(sounds::kLevelUp);
    TRACE_LINE(kTraceInfo, "Scene Completed, Saving Scene progress...self:{}", static_cast<const void*>(this));
    if (hogBottomHud)
        hogBottomHud->disableHints();
    if (hogTopHud)
        hogTopHud->disableHogTopHudButton();
    if (settingMenu)
        settingMenu->removeFromSuperview();
    if (const auto& dark = scenes().scene()->darkView())
        dark->setHidden(false);
    // The weak reference keeps the timer from prolonging the mode's life; if the mode is destroyed
    // before the delay is over, its destructor cancels the save.
    std::weak_ptr<GamePlayInterface> weak = weak_from_this();
    m_saveTimer = RunLoop::main().performAfterDelay(saveDelay, [weak] {
        if (weak.lock())
            if (auto coordinator = weak.lock()->coordinator())
                coordinator->saveSceneProgress();
    });
}

// Stays silent when the view manager is gone or no sound hook is set.
void GamePlayInterface::playSound(const std::string& sound) const
{
    auto views = this->views();
    if (views && views->hooks().playSound)
        views->hooks().playSound(sound);
}

} // namespace tessaly
