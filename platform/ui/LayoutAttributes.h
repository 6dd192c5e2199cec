#pragma once

#include "foundation/Result.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/View.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaly {

class Image;

// The attributes of the toolkit's own classes in layout files, and the value syntax they share:
// numbers, booleans (true/false/yes/no/1/0), "x,y,w,h" rectangles, "w,h" sizes, "x,y" points,
// "top,left,bottom,right" insets, colours as Color::parse reads them, and images by resource name
// with optional stretch caps ("button.png|12,0").
class LayoutAttributes {
public:
    // Sets the attribute on the view; nothing when no class of the view knows the name.
    static std::optional<Status> apply(View& view, std::string_view name, std::string_view value);

    static std::optional<double> number(std::string_view text);
    static std::optional<bool> boolean(std::string_view text);
    static std::optional<std::vector<double>> numbers(std::string_view text, std::size_t count);
    static std::optional<Rect> rect(std::string_view text);
    static std::optional<Color> color(std::string_view text);
    // Null (with a console warning) when the image cannot be found.
    static std::shared_ptr<Image> image(std::string_view text);
};

} // namespace tessaly
