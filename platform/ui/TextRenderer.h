#pragma once

// Internal to the toolkit: pango text layout and painting behind Font and GraphicsContext.

#include "ui/GraphicsContext.h"

#include <string>
#include <string_view>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace tessaly {

class TextRenderer {
public:
    static Size measure(std::string_view text, const Font& font, double maxWidth, int lines, LineBreakMode mode);
    static double lineHeight(const Font& font);
    // Paints `text` into `rect` of the context's user space.
    static void draw(cairo_t* cr, std::string_view text, const Rect& rect, const TextStyle& style);
    // Whether fontconfig knows a family of that exact name.
    static bool hasFamily(std::string_view family);
    // Starts loading the font configuration, which the font map does on a thread of its own: the
    // first text measured or drawn waits for it. Started first thing in a launch, it overlaps the
    // launch's own work instead of holding the splash's first text, and its thread is made before
    // the graphics driver's loading holds the loader's lock.
    static void startLoadingFonts();
    // The font size that makes one line of `text` fit `width`, not below `minimum`.
    static double fittingSize(std::string_view text, const Font& font, double width, double minimum);
    // The shared context text is measured in, and the options every painted layout takes
    // (unhinted metrics), for other text painters of the toolkit.
    static PangoContext* measuringContext();
    static void applyFontOptions(PangoContext* context);
};

} // namespace tessaly
