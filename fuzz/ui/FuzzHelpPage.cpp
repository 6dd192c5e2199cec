// Feeds untrusted bytes to the help page as a content server would send them: read, laid out at
// two widths, drawn, its links listed and one tapped, and a picture it asked for given back.
// Seeds: the demo content's help pages and a few of floats, tables and media queries.

#include "ui/GraphicsContext.h"
#include "ui/HtmlPage.h"
#include "ui/Image.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace tessaly;

// Fontconfig keeps its configuration and caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<Image> picture = Image::draw({ 4, 4 }, 1, [](GraphicsContext& ctx) {
        ctx.setFillColor(Color::rgba(0, 0.8, 0));
        ctx.fillRect({ 0, 0, 4, 4 });
    });
    std::vector<std::string> asked;
    auto page = HtmlPage::parse(std::string_view(reinterpret_cast<const char*>(data), size),
        "http://127.0.0.1:1/cdn/static/helpview/HelpIndex.html", [&](const std::string& url) { asked.push_back(url); });
    if (!page)
        return 0;
    HtmlPage& p = **page;
    if (!asked.empty())
        p.setPicture(asked.front(), picture);
    for (const double width : { 1024.0, 200.0 }) {
        if (!p.layout({ width, 768 }))
            return 0;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 150);
    cairo_t* cr = cairo_create(surface);
    p.draw(cr, { 0, 0 }, { 0, 0, 200, 150 });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    const auto links = p.links();
    if (!links.empty())
        (void)p.linkAt(links.front().frame.center());
    (void)p.linkAt({ 10, 10 });
    return 0;
}
