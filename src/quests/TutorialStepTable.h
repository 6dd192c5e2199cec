#pragma once

#include "foundation/Value.h"
#include "ui/Geometry.h"

#include <optional>
#include <string>

namespace tessaly {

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
    };

    static Kind kindOf(int step);
    static const BubbleRow* bubbleRow(int step);
    static const OverlayRow* overlayRow(int step);
    // The overlay geometry of a step on a device; step 2 centres on the screen width, step 25
    // follows the garden zoom off iPad.
    static std::optional<OverlayGeometry> overlayGeometry(int step, bool iPad, double screenWidth, float zoom);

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
