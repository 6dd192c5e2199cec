#pragma once

#include "foundation/Value.h"
#include "ui/Geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class View;

// What each tutorial step shows, as data: the speech-bubble steps with their text key and looks,
// the overlay steps with their hole, click area, arrow and bubble per device, and which layer they
// go on. The manager turns a row into the dictionary its view reads. Positions are points of the
// logical screen (1024 wide on iPad, 1152 elsewhere).
class TutorialStepTable {
public:
    enum class Layer { Garden, Scene, Popups };
    enum class Kind { Bubble, Overlay, Other };

    // Data keys the views read.
    static constexpr const char* kStepKey = "tutorialStep";
    static constexpr const char* kTitleKey = "title";
    static constexpr const char* kDescriptionKey = "description";
    static constexpr const char* kThinkingKey = "characterModeThinking";
    static constexpr const char* kCharacterHiddenKey = "isCharacterHidden";
    static constexpr const char* kSkipModeKey = "isSkipMode";
    static constexpr const char* kBoxBubbleKey = "isBoxBubble";
    static constexpr const char* kIsBubbleKey = "isBubble";
    static constexpr const char* kBubblePositionKey = "bubblePosition";
    static constexpr const char* kArrowDirectionKey = "arrowDirection";
    static constexpr const char* kArrowPositionKey = "arrowPosition";
    static constexpr const char* kHoleRectKey = "holeRect";
    static constexpr const char* kClickRectKey = "clickRect";

    struct BubbleRow {
        int step;
        const char* textKey;
        bool thinking;
        bool characterHidden;
        bool skipMode;
        bool boxBubble;
        Layer layer;
    };

    // One device's geometry of an overlay step.
    struct OverlayGeometry {
        Point bubble;
        Point arrow;
        Rect hole;
        Rect click;
    };
    struct OverlayRow {
        int step;
        const char* textKey;
        Layer layer;
        int arrowDirection; // 1 up, 2 down, 3 left, 4 right
        OverlayGeometry pad;
        OverlayGeometry other;
        // The control the step points at, as accessibility identifiers from the screen's top
        // down, joined by "/" ("tag:N" names a view by its tag); null where the step points at
        // something drawn in the garden or the scene rather than a view.
        const char* target = nullptr;
    };

    static Kind kindOf(int step);
    static const BubbleRow* bubbleRow(int step);
    static const OverlayRow* overlayRow(int step);
    // The overlay geometry of a step on a device; step 2 centres on the screen width, step 25
    // follows the garden zoom off iPad.
    static std::optional<OverlayGeometry> overlayGeometry(int step, bool iPad, double screenWidth, float zoom);

    // The table's geometry moved onto the control the step names, whose frame `target` is given
    // in the overlay's points: the hole and click area centre on it and grow to cover it (an empty
    // click area stays empty), the arrow and the bubble keep their places relative to the hole,
    // the bubble stays on a screen of `screen` points and off the hole.
    // The view that a row's target path names under `root` (depth first, the first match of each
    // part), or null.
    static View* findTarget(View& root, std::string_view path);
    static OverlayGeometry anchoredGeometry(const OverlayGeometry& table, const Rect& target, Size screen);
    // Leaves what the player must see and touch beside the hole in sight: `clear` holds the
    // rectangles (overlay points) of the thing being pointed at and the controls around the
    // target, `target` the target's own frame. The arrow, when its box (with its swing) meets one
    // of them, stands left of the target's group pointing right (else above it pointing down, else
    // below pointing up; answers the direction it points in); the bubble of `bubble` size goes beside, above or below
    // them where it covers none, else where it covers the least.
    static int keepClear(OverlayGeometry& geometry, int direction, const Rect& target, const std::vector<Rect>& clear,
        Size bubble, Size screen);
    // The box an arrow centred at `centre` sweeps as it swings towards what it points at.
    static Rect arrowBox(Point centre, int direction);
    // The geometry entries of an overlay's data dictionary replaced by `geometry`.
    static void setGeometry(Value& data, const OverlayGeometry& geometry);
    static OverlayGeometry geometryOf(const Value& data);
    // The two texts of a key ("K.title", "K.desc"); the key itself when the text store lacks one.
    static std::string titleOf(const std::string& key);
    static std::string descriptionOf(const std::string& key);

    // The dictionaries the views read.
    static Value bubbleData(int step);
    static Value overlayData(int step, bool iPad, double screenWidth, float zoom);

    // Points and rectangles in data dictionaries: {"x", "y"} and {"x", "y", "width", "height"}.
    static Value pointValue(Point p);
    static Value rectValue(const Rect& r);
    static Point pointFrom(const Value& value);
    static Rect rectFrom(const Value& value);
};

} // namespace tessaly
