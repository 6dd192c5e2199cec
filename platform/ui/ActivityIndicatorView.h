#pragma once

#include "ui/View.h"

namespace tessaly {

// The device's numbering.
enum class ActivityIndicatorStyle { WhiteLarge = 0, White = 1, Gray = 2 };

// A spinner: twelve spokes turning while animating (a repeating rotation on the layer); hidden
// while stopped unless hidesWhenStopped is off.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

    ActivityIndicatorStyle style() const { return m_style; }
    void setStyle(ActivityIndicatorStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool on);
    const Color& color() const { return m_color; }
    void setColor(const Color& color);

    void draw(GraphicsContext& ctx, const Rect& rect) override;

    static constexpr const char* spinKey = "spin";

private:
    ActivityIndicatorStyle m_style;
    Color m_color;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
};

} // namespace tessaly
