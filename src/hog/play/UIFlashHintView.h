#pragma once

#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class SceneSession;
class ScenePlayMode;

class MaskTouchDelegate;
class MovieClip;

// The flash: a white sheet over the scene with a copy of each sought clip where it is drawn.
// Tapping a copy takes it away and passes the tap on to the scene.
class UIFlashHintView : public View {
public:
    static constexpr double kSheetAlpha = 0.9;
    static constexpr Size kSize { 1024, 600 };
    static constexpr double kTop = 56;

    UIFlashHintView(SceneSession& scenes, const Rect& frame);

    // Copies the sought clips (in the paradox mode the visible twin of each sought item).
    void updateView();
    // A tap at a point of the sheet.
    void tapAt(Point inSheet);
    std::string className() const override { return "UIFlashHintView"; }

    // Of the first two clips in `clips` named exactly `name`: the one further left when `left`,
    // else the other; on equal x the second counts as the left one. None with fewer than two.
    static std::shared_ptr<MovieClip> findLeftItem(
        bool left, const std::vector<std::shared_ptr<MovieClip>>& clips, const std::string& name);
    // The clip that stands for an item in the paradox mode: the visible twin's, left or right.
    static std::shared_ptr<MovieClip> visibleTwin(const std::shared_ptr<ScenePlayMode>& mode,
        const std::string& objectName, const std::vector<std::shared_ptr<MovieClip>>& among);

    std::weak_ptr<MaskTouchDelegate> delegate;
    const std::vector<std::shared_ptr<MovieClip>>& copies() const { return m_copies; }

private:
    void addCopyOf(const MovieClip& clip);
    std::vector<std::shared_ptr<MovieClip>> m_copies;
    // The session of the scene the hint runs on (it outlives the bar that makes the hint).
    SceneSession* m_scenes;
};

} // namespace tessaly
