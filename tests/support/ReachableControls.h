#pragma once

#include "ui/Control.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// A control a player sees on a screen: its identifier and where it stands in the screen's points.
struct ShownControl {
    std::string name;
    Rect onScreen;
    const View* control;
};

// The controls a player can see under `top`: shown, taking touches, and within every clipping
// ancestor (a scroll view's neighbouring pages are not seen), with their frames in `screen`'s
// points.
inline void collectShownControls(
    const View& view, const View& screen, std::optional<Rect> clip, std::vector<ShownControl>& out)
{
    if (view.isHidden() || view.alpha() <= 0.01 || !view.isUserInteractionEnabled())
        return;
    const Rect here = view.convertRectTo(view.bounds(), &screen);
    if (clip && here.intersection(*clip).isEmpty())
        return;
    if (dynamic_cast<const Control*>(&view) && here.size.width > 0 && here.size.height > 0) {
        std::string name = view.accessibilityIdentifier();
        out.push_back({ name.empty() ? std::string("(unnamed control)") : name, here, &view });
    }
    if (view.clipsToBounds())
        clip = clip ? clip->intersection(here) : here;
    for (const auto& sub : view.subviews())
        collectShownControls(*sub, screen, clip, out);
}

inline std::vector<ShownControl> shownControls(const View& top, const View& screen)
{
    std::vector<ShownControl> out;
    collectShownControls(top, screen, std::nullopt, out);
    return out;
}

// Each shown control lies inside the screen, and the screen's hit test at its centre finds it
// (or a view inside it): nothing is cut off, and no other view covers it.
inline void expectControlsReachable(const View& top, View& screen, std::size_t atLeast)
{
    const auto controls = shownControls(top, screen);
    EXPECT_GE(controls.size(), atLeast);
    const Rect bounds = screen.bounds();
    constexpr double kSlack = 0.5;
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.onScreen.minX(), bounds.minX() - kSlack);
        EXPECT_GE(c.onScreen.minY(), bounds.minY() - kSlack);
        EXPECT_LE(c.onScreen.maxX(), bounds.maxX() + kSlack);
        EXPECT_LE(c.onScreen.maxY(), bounds.maxY() + kSlack);
        View* hit = screen.hitTest(c.onScreen.center());
        EXPECT_TRUE(hit && (hit == c.control || hit->isDescendantOf(c.control)))
            << "at " << c.onScreen.center().x << "," << c.onScreen.center().y << " the touch reaches "
            << (hit ? hit->accessibilityIdentifier() : std::string("nothing"));
    }
}

} // namespace tessaly::test
