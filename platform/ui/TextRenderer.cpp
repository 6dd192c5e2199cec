/*
 * Forwards text measuring, drawing and font queries to the engine of the text module, with a plain
 * fallback for each when no engine could be loaded. Queries and drawing go through engine(), so
 * the first may block until the load ends; startLoadingFonts only starts that load.
 */
#include "ui/TextRenderer.h"

#include "ui/TextModule.h"

namespace tessaly {

namespace {

TextEngine* engine()
{
    const auto& loaded = TextModule::engine();
    return loaded ? *loaded : nullptr;
}

} // namespace

void TextRenderer::startLoadingFonts()
{
    TextModule::startLoading();
}

bool TextRenderer::hasFamily(std::string_view family)
{
    TextEngine* e = engine();
    return e && e->hasFamily(family);
}

Size TextRenderer::measure(std::string_view text, const Font& font, double maxWidth, int lines, LineBreakMode mode)
{
    TextEngine* e = engine();
    return e ? e->measure(text, font, maxWidth, lines, mode) : Size {};
}

double TextRenderer::lineHeight(const Font& font)
{
    TextEngine* e = engine();
    return e ? e->lineHeight(font) : 0;
}

double TextRenderer::fittingSize(std::string_view text, const Font& font, double width, double minimum)
{
    TextEngine* e = engine();
    // Falls back to the font's own size, not zero, so callers still get a usable size.
    return e ? e->fittingSize(text, font, width, minimum) : font.size();
}

void TextRenderer::draw(cairo_t* cr, std::string_view text, const Rect& rect, const TextStyle& style)
{
    if (TextEngine* e = engine())
        e->draw(cr, text, rect, style);
}

} // namespace tessaly
