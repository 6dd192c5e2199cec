#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace tessaly {

class Image;

// A colour with straight (not premultiplied) components from 0 to 1, or a pattern: an image tiled
// from the origin of the view it fills.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    std::shared_ptr<Image> pattern;

    static Color rgba(double r, double g, double b, double a = 1) { return { r, g, b, a, nullptr }; }
    static Color white(double w, double a = 1) { return { w, w, w, a, nullptr }; }
    static Color clear() { return {}; }
    static Color black() { return rgba(0, 0, 0); }
    static Color whiteColor() { return rgba(1, 1, 1); }
    static Color gray() { return rgba(0.5, 0.5, 0.5); }
    static Color lightGray() { return rgba(2.0 / 3, 2.0 / 3, 2.0 / 3); }
    static Color darkGray() { return rgba(1.0 / 3, 1.0 / 3, 1.0 / 3); }
    static Color withPattern(std::shared_ptr<Image> image);

    // "#rgb", "#rrggbb", "#rrggbbaa", "r,g,b[,a]" with components 0..1, or a name (clear, black,
    // white, gray, lightGray, darkGray, red, green, blue, yellow, orange).
    static std::optional<Color> parse(std::string_view text);

    Color withAlpha(double a) const
    {
        Color c = *this;
        c.alpha = a;
        return c;
    }
    bool isClear() const { return !pattern && alpha <= 0; }
    bool isOpaque() const { return !pattern && alpha >= 1; }
    bool operator==(const Color& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && pattern == o.pattern;
    }
};

} // namespace tessaly
