#pragma once

// Inside the text module: pango text layout and painting, which TextRenderer forwards to.

#include "ui/GraphicsContext.h"

#include <string>
#include <string_view>

typedef struct _PangoContext PangoContext;

namespace tessaly {

class PangoText {
public:
    static Size measure(std::string_view text, const Font& font, double maxWidth, int lines, LineBreakMode mode);
    static double lineHeight(const Font& font);
    static void draw(cairo_t* cr, std::string_view text, const Rect& rect, const TextStyle& style);
    static bool hasFamily(std::string_view family);
    // Loads the font configuration, for the first text to find ready.
    static void startLoadingFonts();
    static double fittingSize(std::string_view text, const Font& font, double width, double minimum);
    // The shared context text is measured in, and the options every painted layout takes
    // (unhinted metrics), for the module's other text painters.
    static PangoContext* measuringContext();
    static void applyFontOptions(PangoContext* context);
};

} // namespace tessaly
