/*
 * Runs a play mode in which clips come in pairs of the same object name, with one of a pair hidden
 * until the item is found. populateHiddenObjects sorts the pairs into _FTDItemsLeft and
 * _FTDItemsRight by x position, then picks a side at random for each sought item and hides the
 * clip there. objectFoundInstance scores a matching tap, reveals the hidden clip, makes the pair
 * glow and ends play once no valid item is left. showSceneComplete presents the result.
 */
#include "hog/play/ParadoxHOGGameplay.h"

#include "hog/play/FinalScorePanelController.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/ItemVO.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipData.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/texts/SentenceStop.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"

#include <algorithm>
#include <cstdlib>

namespace tessaly {

namespace {

double xOf(const MovieClip& clip)
{
    // A clip without data counts as standing at x 0.
    return clip._movieClipData() ? clip._movieClipData()->position.x : 0;
}

} // namespace

ParadoxHOGGameplay::ParadoxHOGGameplay(std::weak_ptr<ViewManager> views)
    : GamePlayInterface(std::move(views))
    , m_coin([] { return std::rand() & 1; })
{
}

void ParadoxHOGGameplay::initializeView()
{
    // Both huds must exist once this returns, because the lines below dereference them.
    GamePlayInterface::initializeView();
    if (hogBottomHud->_ftdInfoText)
        hogBottomHud->_ftdInfoText->setHidden(false);
    if (hogBottomHud->_ftdStatusText)
        hogBottomHud->_ftdStatusText->setHidden(false);
    if (hogBottomHud->_txtNumFound)
        hogBottomHud->_txtNumFound->setHidden(true);
    if (hogTopHud->txtNumFound)
        hogTopHud->txtNumFound->setHidden(true);
    if (hogTopHud->scoreText)
        hogTopHud->scoreText->setHidden(false);
    if (hogTopHud->scoreValue)
        hogTopHud->scoreValue->setHidden(false);
    computeScores();
    setUserInteraction();
}

void ParadoxHOGGameplay::setUserInteraction()
{
    for (const auto& clip : scenes().scene()->getCurrentlySeekingMovieClips())
        clip->setClipInteractionEnabled(true);
}

void ParadoxHOGGameplay::setLeftRightClips(const MovieClip& root)
{
    for (const auto& child : root.children()) {
        if (!child)
            continue;
        const std::string name = child->getObjectName();
        // The time cap and unnamed clips cannot form a pair, so they stay out of both tables.
        if (name == UIHOGScene::kTimeCap || name.empty())
            continue;
        auto left = _FTDItemsLeft.find(name);
        // The first clip of a name goes to the left table provisionally; meeting the second one
        // settles the sides.
        if (left == _FTDItemsLeft.end()) {
            _FTDItemsLeft[name] = child;
            continue;
        }
        const auto& earlier = left->second;
        TRACE_LINE(kTraceVerb, "temp.name={}, bgCurrentChild.name={}, temp._x={}, bgCurrentChild._x={}",
            earlier->_name().value_or(""), child->_name().value_or(""), xOf(*earlier), xOf(*child));
        // With clips at x 400 and then 120, the first sits in the left table; 120 is not greater,
        // so 400 moves to the right table and 120 takes the left. At equal x the earlier clip goes
        // right.
        if (xOf(*child) > xOf(*earlier)) {
            _FTDItemsRight[name] = child;
        } else {
            // This must come before the next assignment: earlier is a reference to the left entry
            // and would otherwise already name the new clip.
            _FTDItemsRight[name] = earlier;
            left->second = child;
        }
    }
}

bool ParadoxHOGGameplay::coinToss()
{
    // Only the lowest bit counts, so 3 is true and 2 is false.
    const bool toss = (m_coin() & 1) != 0;
    TRACE_LINE(kTraceVerb, "self={}, toss={}", static_cast<const void*>(this), toss ? 1 : 0);
    return toss;
}

void ParadoxHOGGameplay::updateStatusText()
{
    if (!hogBottomHud || !hogBottomHud->_ftdStatusText)
        return;
    const std::string lead = UITextManager::getPanelTextByKey(kStatusTextKey, kBottomHudPanel).value_or("");
    hogBottomHud->_ftdStatusText->setText(withSentenceStop(
        lead + " " + std::to_string(itemsFound) + " / " + std::to_string(totalItems), SentenceStop::Full));
}

void ParadoxHOGGameplay::populateHiddenObjects()
{
    auto scene = scenes().scene();
    if (const auto& root = scene->mainMovieClip()) {
        setLeftRightClips(*root);
        // The twins sit on the picture's background when the scene has one top-level node.
        for (const auto& child : root->children())
            if (child && child->_name().value_or("").rfind("bg", 0) == 0)
                setLeftRightClips(*child);
    }
    auto model = server().model<SceneModel>();
    if (!model)
        return;
    // This is a reference to the model's own list, so dropping entries here and in
    // objectFoundInstance changes what the model reports as still sought.
    auto& seeking = model->itemsCurrentlySeeking();
    // Outside data: a dummy in the list is dropped (traced), never fatal.
    if (std::erase_if(seeking, [](const auto& item) { return SceneModel::isDummyItem(item); }) > 0)
        TRACE_LINE(kTraceErr, "all items in paradaox seeking list are NOT valid");
    itemsFound = 0;
    // Counted after the dummies are dropped, so the status text's total covers only real items.
    totalItems = static_cast<std::int32_t>(seeking.size());
    updateStatusText();
    for (const auto& item : seeking) {
        TRACE_LINE(kTraceVerb, "itemName={}", item->name.value_or(""));
        // True hides the left clip and false the right one. An item with no clip in the chosen
        // table hides nothing.
        ClipTable& table = coinToss() ? _FTDItemsLeft : _FTDItemsRight;
        auto twin = table.find(item->objectName);
        if (twin != table.end())
            twin->second->setHidden(true);
    }
}

void ParadoxHOGGameplay::objectFoundInstance(const std::string&, const std::shared_ptr<MovieClip>& clip, int x, int y)
{
    TRACE_LINE(kTraceInfo, "viewObj={}, from_x={}, from_y={}", clip ? clip->_name().value_or("") : std::string(), x, y);
    auto model = server().model<SceneModel>();
    // Taps that arrive after the end of play change neither the score nor the list.
    if (!clip || !model || hasEnded())
        return;
    auto& seeking = model->itemsCurrentlySeeking();
    auto match = std::find_if(seeking.begin(), seeking.end(),
        [&](const auto& item) { return item && !SceneModel::isDummyItem(item) && isItemVOInMovieClip(*item, *clip); });
    // A clip that matches no item still being sought is ignored, without touching the score.
    if (match == seeking.end())
        return;
    const auto item = *match;
    updateScoreAt(x, y);
    recordFind(*item);
    clip->setClipInteractionEnabled(false);
    const std::string& name = clip->getObjectName();
    auto left = _FTDItemsLeft.find(name);
    auto right = _FTDItemsRight.find(name);
    // Whichever side was hidden is shown again before the glow images are made below.
    if (left != _FTDItemsLeft.end() && left->second->isHidden())
        left->second->setHidden(false);
    else if (right != _FTDItemsRight.end() && right->second->isHidden())
        right->second->setHidden(false);
    if (left != _FTDItemsLeft.end() && right != _FTDItemsRight.end()) {
        for (const auto& twin : { left->second, right->second }) {
            twin->glow();
            twin->setImage(twin->CreateImageWithGlow());
        }
    }
    // The erase invalidates match, so it follows the last use of the iterator; the hint update
    // after it then works with the shortened list.
    seeking.erase(match);
    if (hogBottomHud) {
        hogBottomHud->setCurrentHintArrowCount(0);
        hogBottomHud->updateHintObjects();
    }
    ++itemsFound;
    updateStatusText();
    // The end depends on the model's remaining valid items, not on itemsFound reaching totalItems.
    if (model->getValidItemsCurrentlySeeking().empty())
        endPlay(kSaveDelay);
}

void ParadoxHOGGameplay::showSceneComplete(const Value& dataVO)
{
    if (const auto& dark = scenes().scene()->darkView())
        dark->setHidden(true);
    // If there is no view manager or the panel cannot be shown, the scene is hidden so that the
    // player is not left in a finished game.
    if (!views() || !views()->show<FinalScorePanelController>({ .progress = recordFrom<ProgressStatusVO>(dataVO) })) {
        TRACE_LINE(kTraceErr, "no {} to show the result: back to the garden", FinalScorePanelController::kClassName);
        coordinator()->hideHOGScene();
    }
}

} // namespace tessaly
