#pragma once

// The text stack (pango, harfbuzz, glib, fontconfig's users, litehtml and its HTML parser) lives
// in a module of the toolkit's own, libtessaly_text.so, loaded at run time: linked, its two dozen
// libraries were mapped, relocated and initialised before main on every launch, ahead of the
// first frame. A launch starts loading it on a thread while the window and the GL come up; the
// first text measured or drawn, or page parsed, waits for that load.

#include "foundation/Result.h"
#include "ui/GraphicsContext.h"
#include "ui/HtmlPage.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly {

// What the module does for the toolkit; TextRenderer and HtmlPage forward to it.
class TextEngine {
public:
    virtual ~TextEngine() = default;
    virtual Size measure(std::string_view text, const Font& font, double maxWidth, int lines, LineBreakMode mode) = 0;
    virtual double lineHeight(const Font& font) = 0;
    virtual void draw(cairo_t* cr, std::string_view text, const Rect& rect, const TextStyle& style) = 0;
    virtual bool hasFamily(std::string_view family) = 0;
    virtual void startLoadingFonts() = 0;
    virtual double fittingSize(std::string_view text, const Font& font, double width, double minimum) = 0;
    virtual Result<std::unique_ptr<HtmlPage>> parseHtml(
        std::string_view html, std::string url, HtmlPage::PictureRequest pictures)
        = 0;
    virtual std::string resolveUrl(const std::string& base, const std::string& reference) = 0;
};

class TextModule {
public:
    static constexpr const char* kFileName = "libtessaly_text.so";
    // The module's one entry: `extern "C" TextEngine* tessaly_text_engine()`.
    static constexpr const char* kEntry = "tessaly_text_engine";

    // The module beside the running program, loaded once for the process; the failure says which
    // file could not be had and why. A second caller waits for the first one's load.
    static const Result<TextEngine*>& engine();
    // Starts that load on a thread of its own, which then starts the font map's loading; engine()
    // waits for it rather than starting a second one.
    static void startLoading();
    // A module at `path`, checked, loaded and asked for its engine: for the failures.
    static Result<TextEngine*> load(const std::filesystem::path& path);
    // What is checked before a module is mapped: a whole ELF shared object of this machine (every
    // segment and header inside the file: a cut one would fault on first touch) carrying the
    // build id of the module built with this program.
    static Status check(const std::filesystem::path& path);
    // The build id (hex) of the module built with this program; empty when the linker gave none.
    static std::string_view buildId();
};

} // namespace tessaly
