#pragma once

#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/Path.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class ImageView;
class Label;

// The tutorial's overlay: a full-screen view that dims the game to half black except for an
// elliptical hole over what the player must touch, points at it with a bouncing arrow and explains
// it in a speech bubble. Touches inside the click ellipse pass through to the game below; every
// other touch is swallowed. The step machine adds it to a layer and removes it.
class TutorialViewController : public View {
public:
    static constexpr const char* kCharacterArt = "Zezadad_2.png";
    static constexpr const char* kBubbleArt = "bg_bubble.png";
    static constexpr const char* kBoxBubbleArt = "bg_boxBubble.png";
    static constexpr const char* kArrowArt = "ArrowRight.png";
    static constexpr double kArrowWidth = 88;
    static constexpr double kArrowHeight = 86;
    static constexpr double kArrowDistance = 10;
    static constexpr double kArrowSeconds = 0.5;
    static constexpr double kArrowRepeats = 10000;
    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kDimAlpha = 0.5;
    static constexpr double kRimHalfWidth = 5;

    static std::shared_ptr<TutorialViewController> getInstance();
    static std::shared_ptr<TutorialViewController> getInstanceIfMade();

    TutorialViewController();

    // Shows a step's overlay dictionary; the caller adds the overlay to a layer.
    void showCharacterConversionWithData(const Value& data);
    void removeSelfFromSuperView();
    void revealUI(bool animated);
    void hideUI(bool animated);
    void setHoleRect(const Rect& rect);
    void setClickRect(const Rect& rect);
    const Rect& holeRect() const { return m_holeRect; }
    const Rect& clickRect() const { return m_clickRect; }
    // Replaces the arrow: centred on the point, turned by direction (1 up, 2 down, 3 left, 4 right)
    // and bouncing 10 points that way; any other direction leaves it still and pointing right.
    void animateArrowBy(Point at, int direction);

    // The dimmed layer with its soft-edged hole.
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    // Null inside the click ellipse, so the touch reaches the game; otherwise the overlay itself.
    View* hitTest(Point p) override;
    std::string className() const override { return "TutorialViewController"; }

    std::shared_ptr<View> toolTipView;
    std::shared_ptr<ImageView> bubbleImgView;
    std::shared_ptr<Label> titleLabel, textLabel;
    std::shared_ptr<ImageView> leftCharacter;
    std::shared_ptr<ImageView> arrowImgView;
    Value dataDic;

    const std::string& bubbleArt() const { return m_bubbleArt; }

    // The control the step names, found again while the overlay is up: the hole, click area,
    // arrow and bubble stand over it wherever the layout put it, and follow it when it moves (a
    // drawer sliding in, a popover following its building). Without one, or while the finder
    // answers nothing, the step's own geometry holds. Showing new data forgets the finder.
    void setTarget(std::function<View*()> finder);
    // The same for what is not a view (a building of the garden): its frame in window points,
    // nothing while it is not there.
    void setTargetFrame(std::function<std::optional<Rect>()> finder);
    // What must stay in sight beside the target (window points): the arrow and the bubble keep
    // off it (TutorialStepTable::keepClear). Set after the target; showing new data forgets it.
    void setKeepClear(std::function<std::vector<Rect>()> finder);
    // Places the overlay over the target now; true when it was found.
    bool followTarget();
    // Where the target was last found, in the overlay's points (empty when not found).
    const Rect& targetFrame() const { return m_targetFrame; }

    static constexpr double kFollowSeconds = 0.2;

private:
    void buildLayout();
    void applyGeometry(const Value& data);
    void stopFollowing();

    // The target's frame in the overlay's points, nothing while it is not on screen.
    std::function<std::optional<Rect>()> m_targetFinder;
    TimerRef m_followTimer;
    Rect m_targetFrame;
    std::function<std::vector<Rect>()> m_keepClear;
    std::vector<Rect> m_clearFrames;

    Rect m_holeRect;
    Rect m_clickRect;
    Path m_holePath;
    Path m_clickPath;
    std::string m_bubbleArt;
};

} // namespace tessaly
