/*
 * Lays out text with pango, then either returns its size or paints it on a cairo context.
 * Measuring and drawing both fill a LayoutRequest and pass it through configure, and both use the
 * same font options, so measured sizes can be held against painted ones. Measuring works in one
 * shared context, while drawing makes a layout for the canvas it is given. Both release their
 * layout before they return.
 */
#include "ui/text/PangoText.h"

#include "foundation/StringUtils.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace tessaly {

namespace {

// Unhinted metrics, so that a text measures the same at every scale and in every canvas.
void setFontOptions(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    // The context keeps its own copy, so the options can go at once.
    cairo_font_options_destroy(options);
}

PangoContext* measureContext()
{
    // Made by the first call and kept for good. Pango's default cairo font map is per thread, so
    // the context stays tied to the map of the thread that called first.
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        setFontOptions(c);
        return c;
    }();
    return context;
}

// The caller owns the result and must free it with pango_font_description_free, as configure does.
PangoFontDescription* describe(const Font& font, double size)
{
    Font::Resolved r = font.resolve();
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, r.families.c_str());
    pango_font_description_set_weight(desc, r.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, r.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units, not points, so the resolution does not scale it. Pango
    // counts 1024 to the unit: size 12 becomes 12288, and 0.5 is raised to 1, which is 1024.
    pango_font_description_set_absolute_size(desc, std::max(1.0, size) * PANGO_SCALE);
    return desc;
}

// Borrows the text and the font, so both must outlive the call to configure.
struct LayoutRequest {
    std::string_view text;
    const Font* font;
    double size;
    double width; // <= 0: unbounded
    int lines;
    LineBreakMode mode;
    TextAlignment alignment = TextAlignment::Left;
};

void configure(PangoLayout* layout, const LayoutRequest& req)
{
    PangoFontDescription* desc = describe(*req.font, req.size);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    // Invalid UTF-8 would make pango complain and draw nothing useful.
    if (isValidUtf8(req.text))
        pango_layout_set_text(layout, req.text.data(), static_cast<int>(req.text.size()));
    else
        pango_layout_set_text(layout, "", 0);
    bool oneLine = req.lines == 1;
    // With no width the layout keeps pango's default of -1: it neither wraps nor ellipsizes, and
    // the mode has no effect.
    if (req.width > 0) {
        pango_layout_set_width(layout, static_cast<int>(req.width * PANGO_SCALE));
        PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
        switch (req.mode) {
        case LineBreakMode::HeadTruncation: ellipsize = PANGO_ELLIPSIZE_START; break;
        case LineBreakMode::TailTruncation: ellipsize = PANGO_ELLIPSIZE_END; break;
        case LineBreakMode::MiddleTruncation: ellipsize = PANGO_ELLIPSIZE_MIDDLE; break;
        default: break;
        }
        // WORD_CHAR breaks between words and falls back to characters when a single word is wider
        // than the line.
        pango_layout_set_wrap(
            layout, req.mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        if (ellipsize != PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_ellipsize(layout, ellipsize);
            // A negative height is a count of lines per paragraph: -3 allows three, with the
            // ellipsis on the last. Text with line feeds can therefore still exceed the count,
            // which is why visibleHeight counts lines again. With no line limit, -1000 stands for
            // plenty.
            pango_layout_set_height(layout, req.lines > 0 ? -req.lines : -1000);
        } else if (oneLine) {
            // One clipped line: no wrapping at all.
            pango_layout_set_width(layout, -1);
        }
    }
    switch (req.alignment) {
    case TextAlignment::Left: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    }
}

// Logical height of the first `lines` lines (all when 0).
double visibleHeight(PangoLayout* layout, int lines)
{
    int count = pango_layout_get_line_count(layout);
    if (lines <= 0 || lines >= count) {
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        return static_cast<double>(h) / PANGO_SCALE;
    }
    // The ranges run from the top of the layout, so the last y1 is already the total. For three
    // lines of 20 with `lines` 2, the ranges 0-20 and 20-40 give 40.
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int bottom = 0;
    for (int i = 0; i < lines; ++i) {
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        bottom = y1;
        if (!pango_layout_iter_next_line(iter))
            break;
    }
    pango_layout_iter_free(iter);
    return static_cast<double>(bottom) / PANGO_SCALE;
}

// Uses the logical box, which follows the glyph advances and so counts spaces, not the ink box
// around the painted shapes.
double visibleWidth(PangoLayout* layout)
{
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

} // namespace

// No reference is added for the caller, who must not unref the context.
PangoContext* PangoText::measuringContext()
{
    return measureContext();
}

void PangoText::applyFontOptions(PangoContext* context)
{
    setFontOptions(context);
}

void PangoText::startLoadingFonts()
{
    // Runs on the module's loading thread. The default font map belongs to the thread that makes
    // it, so the first text of the main thread makes its own; what it would wait for is
    // fontconfig's configuration and font lists, process-wide, which load here meanwhile.
    FcInit();
}

bool PangoText::hasFamily(std::string_view family)
{
    // Read once, on the first call, so families added later are not found. The match is exact,
    // including case. std::less<> lets a string_view be looked up without building a string.
    static std::set<std::string, std::less<>> families = [] {
        std::set<std::string, std::less<>> names;
        PangoFontFamily** list = nullptr;
        int count = 0;
        pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &count);
        for (int i = 0; i < count; ++i)
            names.insert(pango_font_family_get_name(list[i]));
        // Only the array is ours to free; the families belong to the font map.
        g_free(list);
        return names;
    }();
    return families.find(family) != families.end();
}

Size PangoText::measure(std::string_view text, const Font& font, double maxWidth, int lines, LineBreakMode mode)
{
    PangoLayout* layout = pango_layout_new(measureContext());
    configure(layout, { text, &font, font.size(), maxWidth, lines, mode });
    Size size { visibleWidth(layout), visibleHeight(layout, lines) };
    g_object_unref(layout);
    // A one-line Clip layout is laid out without a width and can come out wider than maxWidth.
    if (maxWidth > 0)
        size.width = std::min(size.width, maxWidth);
    // Rounded up so that text given its measured size back still fits. The cap comes first, so a
    // maxWidth of 50.5 can return 51.
    return { std::ceil(size.width), std::ceil(size.height) };
}

double PangoText::lineHeight(const Font& font)
{
    return measure("Ag", font, 0, 1, LineBreakMode::Clip).height;
}

// Steps down by one unit, laying the text out afresh each time: from 17 with a minimum of 14.5 it
// tries 17, 16 and 15, then settles on 14.5 whether or not that fits. A font already at or below
// the minimum keeps its size.
double PangoText::fittingSize(std::string_view text, const Font& font, double width, double minimum)
{
    double size = font.size();
    while (size > minimum && measure(text, font.withSize(size), 0, 1, LineBreakMode::Clip).width > width)
        size = std::max(minimum, size - 1);
    return size;
}

void PangoText::draw(cairo_t* cr, std::string_view text, const Rect& rect, const TextStyle& style)
{
    // A width of zero must stop here, since configure would take it as unbounded.
    if (text.empty() || rect.width() <= 0)
        return;
    double size = style.font.size();
    if (style.minimumFontSize > 0 && style.numberOfLines == 1)
        size = fittingSize(text, style.font, rect.width(), style.minimumFontSize);

    PangoLayout* layout = pango_cairo_create_layout(cr);
    setFontOptions(pango_layout_get_context(layout));
    // The layout may hold results from the old options; this makes it lay out again.
    pango_layout_context_changed(layout);
    configure(layout, { text, &style.font, size, rect.width(), style.numberOfLines, style.lineBreak, style.alignment });

    double height = visibleHeight(layout, style.numberOfLines);
    double y = rect.y();
    // Text taller than the rect starts at its top, as the min makes the offset 0. Otherwise the
    // offset is whole: height 50 with text of 21 gives 14, not 14.5.
    if (style.centerVertically)
        y += std::floor((rect.height() - std::min(height, rect.height())) / 2);

    // Without a width pango aligns nothing, so place one-line text by hand.
    double x = rect.x();
    if (pango_layout_get_width(layout) < 0) {
        double w = visibleWidth(layout);
        if (style.alignment == TextAlignment::Center)
            x += (rect.width() - w) / 2;
        else if (style.alignment == TextAlignment::Right)
            x += rect.width() - w;
    }

    cairo_save(cr);
    // Leaves strokeWidth + 4 free on each side for outlines and overhang: a width of 100 with a
    // stroke of 2 clips to 112. A shadow reaching further is cut as well.
    cairo_rectangle(cr, rect.x() - style.strokeWidth - 4, rect.y() - style.strokeWidth - 4,
        rect.width() + 2 * style.strokeWidth + 8, rect.height() + 2 * style.strokeWidth + 8);
    cairo_clip(cr);
    // Hides laid-out lines beyond numberOfLines. Clips intersect, so the huge width leaves the
    // horizontal limit to the first one.
    if (style.numberOfLines > 0) {
        cairo_rectangle(cr, rect.x() - 1e4, y - 2, 2e4, height + 4);
        cairo_clip(cr);
    }

    auto paint = [&](double ox, double oy, const Color& fill, bool withStroke) {
        cairo_move_to(cr, x + ox, y + oy);
        if (style.mode == TextDrawingMode::Fill || !withStroke) {
            cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
            pango_cairo_show_layout(cr, layout);
            return;
        }
        pango_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, style.strokeWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        const Color& sc = style.strokeColor;
        cairo_set_source_rgba(cr, sc.red, sc.green, sc.blue, sc.alpha);
        if (style.mode == TextDrawingMode::Stroke) {
            cairo_stroke(cr);
            return;
        }
        // The stroke is centred on the outline, and the fill painted next covers its inner half:
        // of a width of 4, 2 stay visible outside.
        cairo_stroke(cr);
        // cairo_stroke clears the path and with it the current point, which show_layout draws
        // from.
        cairo_move_to(cr, x + ox, y + oy);
        cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
        pango_cairo_show_layout(cr, layout);
    };
    // Painted first so that the text lies over it, and filled even when the text itself is only
    // stroked.
    if (!style.shadowColor.isClear())
        paint(style.shadowOffset.x, style.shadowOffset.y, style.shadowColor, false);
    paint(0, 0, style.color, true);
    cairo_restore(cr);
    g_object_unref(layout);
}

} // namespace tessaly
