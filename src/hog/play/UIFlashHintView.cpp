/*
 * Builds a new MovieClip from the data of each sought clip and lays it on a sheet. The copies take
 * no touches themselves: one tap recognizer on the sheet calls tapAt, which finds the copies by
 * frame in m_copies, drops them and hands the tap to the delegate. In the paradox mode an item has
 * a left and a right twin, so visibleTwin and findLeftItem first settle which one to copy.
 */
#include "hog/play/UIFlashHintView.h"

#include "hog/play/ParadoxHOGGameplay.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/MaskTouchDelegate.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipData.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneSession.h"
#include "hog/scene/UIHOGScene.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "ui/Color.h"
#include "ui/GestureRecognizer.h"

#include <algorithm>

namespace tessaly {

UIFlashHintView::UIFlashHintView(SceneSession& scenes, const Rect& frame)
    : View(frame)
    , m_scenes(&scenes)
{
    setBackgroundColor(Color::rgba(1, 1, 1, kSheetAlpha));
    setAccessibilityIdentifier("hintFlash");
    setUserInteractionEnabled(true);
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& gesture) {
        if (gesture.state() == GestureRecognizer::State::Ended)
            tapAt(gesture.locationInView(this));
    }));
}

std::shared_ptr<MovieClip> UIFlashHintView::findLeftItem(
    bool left, const std::vector<std::shared_ptr<MovieClip>>& clips, const std::string& name)
{
    std::vector<std::shared_ptr<MovieClip>> named;
    for (const auto& clip : clips) {
        if (clip && clip->getObjectName() == name) {
            named.push_back(clip);
            if (named.size() == 2)
                break;
        }
    }
    if (named.size() < 2)
        return nullptr;
    // A clip without data counts as x 0. With x 300 and 120, asking for the left one gives the
    // second clip.
    auto xOf = [](const MovieClip& clip) { return clip._movieClipData() ? clip._movieClipData()->position.x : 0.0; };
    if (xOf(*named[0]) < xOf(*named[1]))
        return left ? named[0] : named[1];
    return left ? named[1] : named[0];
}

std::shared_ptr<MovieClip> UIFlashHintView::visibleTwin(const std::shared_ptr<ScenePlayMode>& mode,
    const std::string& objectName, const std::vector<std::shared_ptr<MovieClip>>& among)
{
    auto paradox = std::dynamic_pointer_cast<ParadoxHOGGameplay>(mode);
    if (!paradox)
        return nullptr;
    const auto left = paradox->_FTDItemsLeft.find(objectName);
    const auto right = paradox->_FTDItemsRight.find(objectName);
    // A left twin that is missing, null or hidden sends the choice to the right one, which is not
    // itself tested for being hidden.
    const bool leftHidden = left == paradox->_FTDItemsLeft.end() || !left->second || left->second->isHidden();
    const auto& twins = leftHidden ? paradox->_FTDItemsRight : paradox->_FTDItemsLeft;
    const auto twin = leftHidden ? right : left;
    if (twin == twins.end() || !twin->second)
        return nullptr;
    // The search goes by the twin's own object name, not the item's, and finds nothing unless two
    // clips in the list share it.
    return findLeftItem(!leftHidden, among, twin->second->getObjectName());
}

void UIFlashHintView::addCopyOf(const MovieClip& clip)
{
    auto scene = m_scenes->scene();
    const auto& main = scene->mainMovieClip();
    auto copy = MovieClip::initWithMovieClipData(clip._movieClipData());
    if (!copy || !main)
        return;
    // Where the clip is drawn, in the main clip's space (which the sheet covers).
    copy->setFrame(UIHOGScene::drawnRectInLayer(clip, *main));
    copy->setUserInteractionEnabled(false);
    addSubview(copy);
    m_copies.push_back(copy);
}

// Adds to m_copies without clearing it, so a second call would lay another set of copies over the
// first.
void UIFlashHintView::updateView()
{
    auto scene = m_scenes->scene();
    const auto sought = scene->getCurrentlySeekingMovieClips();
    if (m_scenes->coordinator()->gameMode != wireNumber(SceneMode::Paradox)) {
        for (const auto& clip : sought)
            addCopyOf(*clip);
        return;
    }
    auto model = m_scenes->server().model<SceneModel>();
    if (!model)
        return;
    for (const auto& item : model->getValidItemsCurrentlySeeking()) {
        if (auto clip
            = item ? visibleTwin(m_scenes->coordinator()->gameModeInstance(), item->objectName, sought) : nullptr)
            addCopyOf(*clip);
    }
}

void UIFlashHintView::tapAt(Point inSheet)
{
    // Hits are gathered first because the loop below erases from m_copies; this list also keeps
    // each copy alive while it is taken away.
    std::vector<std::shared_ptr<MovieClip>> hit;
    for (const auto& copy : m_copies)
        if (copy->frame().contains(inSheet))
            hit.push_back(copy);
    auto scene = m_scenes->scene();
    const Point inScene = scene->view() ? convertPointTo(inSheet, scene->view().get()) : inSheet;
    // Overlapping copies under the point are all removed, and the delegate gets one tap for each
    // at the same scene point.
    for (const auto& copy : hit) {
        copy->removeFromSuperview();
        std::erase(m_copies, copy);
        if (auto target = delegate.lock())
            target->viewTouchedTap(inScene);
    }
}

} // namespace tessaly
