// The text module's one exported symbol: the engine TextRenderer and HtmlPage forward to.
#include "ui/TextModule.h"
#include "ui/text/PangoText.h"

namespace tessaly {

namespace {

// Holds no state of its own: each call goes straight to a static function of PangoText or
// HtmlPage, so one instance can serve every caller.
class PangoEngine final : public TextEngine {
public:
    Size measure(std::string_view text, const Font& font, double maxWidth, int lines, LineBreakMode mode) override
    {
        return PangoText::measure(text, font, maxWidth, lines, mode);
    }
    double lineHeight(const Font& font) override { return PangoText::lineHeight(font); }
    void draw(cairo_t* cr, std::string_view text, const Rect& rect, const TextStyle& style) override
    {
        PangoText::draw(cr, text, rect, style);
    }
    bool hasFamily(std::string_view family) override { return PangoText::hasFamily(family); }
    void startLoadingFonts() override { PangoText::startLoadingFonts(); }
    double fittingSize(std::string_view text, const Font& font, double width, double minimum) override
    {
        return PangoText::fittingSize(text, font, width, minimum);
    }
    // The address and the picture callback are moved on, while the html is only a view and must
    // stay valid during the call.
    Result<std::unique_ptr<HtmlPage>> parseHtml(
        std::string_view html, std::string url, HtmlPage::PictureRequest pictures) override
    {
        return HtmlPage::parseInModule(html, std::move(url), std::move(pictures));
    }
    std::string resolveUrl(const std::string& base, const std::string& reference) override
    {
        return HtmlPage::resolveInModule(base, reference);
    }
};

} // namespace

} // namespace tessaly

// C linkage keeps the name unmangled, so it can be looked up by its plain spelling.
extern "C" tessaly::TextEngine* tessaly_text_engine()
{
    // Built on the first call and shared by all later ones; callers must not delete it.
    static tessaly::PangoEngine engine;
    return &engine;
}
