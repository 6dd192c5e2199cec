#pragma once

// Internal to the toolkit: text layout and painting behind Font and GraphicsContext, done by the
// text module (TextModule.h). Without the module, text measures empty and draws nothing; the
// module's failure is logged once.

#include "ui/GraphicsContext.h"

#include <string>
#include <string_view>

namespace tessaly {

class TextRenderer {
public:
    static Size measure(std::string_view text, const Font& font, double maxWidth, int lines, LineBreakMode mode);
    static double lineHeight(const Font& font);
    // Paints `text` into `rect` of the context's user space.
    static void draw(cairo_t* cr, std::string_view text, const Rect& rect, const TextStyle& style);
    // Whether fontconfig knows a family of that exact name.
    static bool hasFamily(std::string_view family);
    // Starts loading the text module and then the font configuration, each on a thread of its
    // own: the first text measured or drawn waits for them. Started first thing in a launch, they
    // overlap the launch's own work instead of holding the splash's first text.
    static void startLoadingFonts();
    // The font size that makes one line of `text` fit `width`, not below `minimum`.
    static double fittingSize(std::string_view text, const Font& font, double width, double minimum);
};

} // namespace tessaly
