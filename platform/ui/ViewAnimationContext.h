#pragma once

#include "foundation/Value.h"
#include "ui/Animation.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Image;

// One open block of view animations (between beginAnimations and commitAnimations, or around the
// block of View::animate): the settings and the first value of every property changed inside.
// On commit each change becomes a layer animation from that value to the new model value.
class ViewAnimationContext {
public:
    std::string name;
    Value context;
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    double repeatCount = 0;
    bool autoreverses = false;
    bool beginFromCurrentState = false;
    std::function<void(const std::string&, const Value&)> willStart;
    std::function<void(const std::string&, bool, const Value&)> didStop;
    std::function<void(bool)> completion;

    // The innermost open block, or null.
    static ViewAnimationContext* current();
    static void push(ViewAnimationContext context);
    // Closes the innermost block and starts its animations.
    static void commit();

    // Called by a view before one of its animatable properties ("position", "bounds", "opacity",
    // "transform") changes.
    void recordChange(View& view, const char* key);
    void setTransition(ViewAnimationTransition kind, View& view);

    static bool enabled;

private:
    // Views made after the block opened were never on screen: a popup built inside an opening
    // block appears where its layout puts it instead of growing out of its superview's corner
    // from the zero frame it was made with.
    std::uint64_t m_lastViewBefore = 0;

    struct Change {
        std::weak_ptr<View> view;
        std::string key;
        AnimValue from;
    };
    struct Transition {
        std::weak_ptr<View> view;
        ViewAnimationTransition kind = ViewAnimationTransition::None;
        std::shared_ptr<Image> snapshot;
    };
    void start();

    std::vector<Change> m_changes;
    std::vector<Transition> m_transitions;
};

} // namespace tessaly
