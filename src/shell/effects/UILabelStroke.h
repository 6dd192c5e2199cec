#pragma once

#include "ui/Label.h"

namespace tessaly {

// A label whose text is drawn outlined: the glyph outlines first, then the filled text on top in
// the same rectangle, so the outline shows only around the letters.
class UILabelStroke : public Label {
public:
    static constexpr double kStrokeWidth = 0.5;

    using Label::Label;

    std::string className() const override { return "UILabelStroke"; }

protected:
    void drawTextInRect(GraphicsContext& ctx, const Rect& rect) override;
};

} // namespace tessaly
