/*
 * Draws shapes, images and text, given in points, through one cairo context that is either
 * borrowed or made on first use. Drawing, clip and transform calls reach it through cairo(), which
 * allocates the pixels of a lazy canvas; blend mode and antialiasing instead wait in pending
 * fields until it exists. Colours, line width and alpha live in members and are handed to cairo by
 * each drawing call that uses them. takeSurface() ends a lazy canvas by handing its pixels to the
 * caller.
 */
#include "ui/GraphicsContext.h"

#include "ui/Image.h"
#include "ui/TextRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

cairo_operator_t toCairo(BlendMode mode)
{
    // SourceIn, SourceOut and DestinationIn are unbounded in cairo: they also change pixels
    // outside the drawn shape, as far as the clip reaches.
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    }
    return CAIRO_OPERATOR_OVER;
}

// Paints the part `src` (points of the image) of an image into `dst` (user space).
void paintPart(cairo_t* cr, const Image& image, const Rect& src, const Rect& dst, double alpha)
{
    // Keeps a zero width or height out of the divisions below, and drops the empty cells drawImage
    // can produce.
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    // Read these from last to first: pixels become image points, the part's corner moves to zero,
    // the part is stretched to the target's size and then moved to its corner. With a part 10
    // points wide from x 0, a target 30 wide and image scale 2, pixel 4 is point 2 and lands 6
    // points in.
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / src.width(), dst.height() / src.height());
    cairo_translate(cr, -src.x(), -src.y());
    cairo_scale(cr, 1 / image.scale(), 1 / image.scale());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Repeats the border pixels, so that filtering at the image's edge does not blend in
    // transparency. The pattern belongs to the context and must not be destroyed here.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

} // namespace

// Takes no reference on `cr`: the caller keeps it alive for as long as this object draws, and
// destroys it.
GraphicsContext::GraphicsContext(cairo_t* cr, Size size)
    : m_cr(cr)
    , m_borrowed(true)
    , m_size(size)
{
}

GraphicsContext::GraphicsContext(Size size, double scale)
    : m_size(size)
    , m_scale(scale)
{
}

GraphicsContext::~GraphicsContext()
{
    if (!m_borrowed) {
        if (m_cr)
            cairo_destroy(m_cr);
        if (m_surface)
            cairo_surface_destroy(m_surface);
    }
}

cairo_t* GraphicsContext::cairo()
{
    if (!m_cr) {
        // Rounds up so a fraction of a pixel is still covered: 10.2 points at scale 2 give 21
        // pixels. An empty size still gets one pixel.
        int w = std::max(1, static_cast<int>(std::ceil(m_size.width * m_scale)));
        int h = std::max(1, static_cast<int>(std::ceil(m_size.height * m_scale)));
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // Lets callers go on drawing in points, without a scale in the transform they see.
        cairo_surface_set_device_scale(m_surface, m_scale, m_scale);
        m_cr = cairo_create(m_surface);
        // -1 means never set, which leaves cairo's default.
        if (m_pendingOperator >= 0)
            cairo_set_operator(m_cr, static_cast<cairo_operator_t>(m_pendingOperator));
        if (m_pendingAntialias >= 0)
            cairo_set_antialias(m_cr, static_cast<cairo_antialias_t>(m_pendingAntialias));
    }
    return m_cr;
}

cairo_surface_t* GraphicsContext::takeSurface()
{
    if (m_borrowed || !m_surface)
        return nullptr;
    cairo_surface_flush(m_surface);
    // The context holds its own reference to the surface, so destroying it leaves the pixels to
    // the caller. With both members null the destructor has nothing to release, and a later
    // drawing call starts a fresh canvas.
    cairo_destroy(m_cr);
    m_cr = nullptr;
    cairo_surface_t* s = m_surface;
    m_surface = nullptr;
    return s;
}

// Covers what cairo holds, such as transform, clip, blend mode and antialiasing. Colours, line
// width and alpha set on this object stay as they are across restore().
void GraphicsContext::save()
{
    cairo_save(cairo());
}

void GraphicsContext::restore()
{
    cairo_restore(cairo());
}

void GraphicsContext::translate(double x, double y)
{
    cairo_translate(cairo(), x, y);
}

void GraphicsContext::scale(double sx, double sy)
{
    cairo_scale(cairo(), sx, sy);
}

void GraphicsContext::rotate(double radians)
{
    cairo_rotate(cairo(), radians);
}

void GraphicsContext::concat(const AffineTransform& t)
{
    // cairo's order is xx, yx, xy, yy, x0, y0, so x' = a*x + c*y + tx and y' = b*x + d*y + ty.
    cairo_matrix_t m { t.a, t.b, t.c, t.d, t.tx, t.ty };
    cairo_transform(cairo(), &m);
}

void GraphicsContext::clip(const Rect& r)
{
    cairo_rectangle(cairo(), r.x(), r.y(), r.width(), r.height());
    cairo_clip(m_cr);
}

void GraphicsContext::clip(const Path& p)
{
    applyPath(p);
    cairo_clip(m_cr);
}

void GraphicsContext::setBlendMode(BlendMode mode)
{
    // Does not go through cairo(), since choosing a mode alone must not allocate the canvas.
    if (m_cr)
        cairo_set_operator(m_cr, toCairo(mode));
    else
        m_pendingOperator = toCairo(mode);
}

void GraphicsContext::setShouldAntialias(bool on)
{
    auto mode = on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE;
    if (m_cr)
        cairo_set_antialias(m_cr, mode);
    else
        m_pendingAntialias = mode;
}

void GraphicsContext::setSource(const Color& c)
{
    // Alpha is multiplied in here, not when the colour is set, so setAlpha() also affects colours
    // chosen earlier: 0.5 on a colour of alpha 0.5 paints at 0.25.
    cairo_set_source_rgba(cairo(), c.red, c.green, c.blue, c.alpha * m_alpha);
}

void GraphicsContext::applyPath(const Path& p)
{
    cairo_t* cr = cairo();
    // Drops any path left in the context, which would otherwise be filled, stroked or clipped
    // along with this one.
    cairo_new_path(cr);
    for (const auto& e : p.elements()) {
        switch (e.op) {
        case Path::Op::Move: cairo_move_to(cr, e.points[0].x, e.points[0].y); break;
        case Path::Op::Line: cairo_line_to(cr, e.points[0].x, e.points[0].y); break;
        case Path::Op::Curve:
            cairo_curve_to(
                cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case Path::Op::Close: cairo_close_path(cr); break;
        }
    }
}

void GraphicsContext::fillRect(const Rect& r)
{
    // Must come first: it goes through cairo(), and until then m_cr may still be null.
    setSource(m_fill);
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(m_cr);
}

void GraphicsContext::strokeRect(const Rect& r)
{
    setSource(m_stroke);
    cairo_set_line_width(m_cr, m_lineWidth);
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    cairo_stroke(m_cr);
}

void GraphicsContext::clearRect(const Rect& r)
{
    cairo_t* cr = cairo();
    // The saved state brings the caller's blend mode back afterwards. Neither the fill colour nor
    // alpha plays a part in clearing.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

void GraphicsContext::fillPath(const Path& p)
{
    applyPath(p);
    setSource(m_fill);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(m_cr);
}

void GraphicsContext::strokePath(const Path& p)
{
    applyPath(p);
    setSource(m_stroke);
    cairo_set_line_width(m_cr, m_lineWidth);
    cairo_stroke(m_cr);
}

void GraphicsContext::drawImage(const Image& image, const Rect& r)
{
    cairo_t* cr = cairo();
    Size is = image.size();
    if (!image.isStretchable()) {
        paintPart(cr, image, { 0, 0, is.width, is.height }, r, m_alpha);
        return;
    }
    // Nine parts: corners keep their size, edges stretch along one axis, the middle along both.
    EdgeInsets caps = image.capInsets();
    double capW = caps.left + caps.right, capH = caps.top + caps.bottom;
    // Shrinks caps that do not fit: 10 and 10 in a width of 10 give 0.5, so each takes 5 and the
    // middle column is empty and skipped.
    double fx = capW > r.width() && capW > 0 ? r.width() / capW : 1;
    double fy = capH > r.height() && capH > 0 ? r.height() / capH : 1;
    // An image 21 wide with caps of 10 is cut at 0, 10, 11 and 21; drawn 50 wide from x 0 it lands
    // at 0, 10, 40 and 50, the one-point middle filling 30.
    double sx[4] = { 0, caps.left, is.width - caps.right, is.width };
    double sy[4] = { 0, caps.top, is.height - caps.bottom, is.height };
    double dx[4] = { r.x(), r.x() + caps.left * fx, r.maxX() - caps.right * fx, r.maxX() };
    double dy[4] = { r.y(), r.y() + caps.top * fy, r.maxY() - caps.bottom * fy, r.maxY() };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            paintPart(cr, image, { sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row] },
                { dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row] }, m_alpha);
}

void GraphicsContext::drawTiledImage(const Image& image, const Rect& r)
{
    cairo_t* cr = cairo();
    cairo_save(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    // A pattern matrix maps user space to the pattern, the reverse of a drawing transform. The
    // translation applies first, so the rectangle's corner meets pixel 0 and, at scale 2, a point
    // 3 further right meets pixel 6.
    cairo_matrix_init_scale(&m, image.scale(), image.scale());
    cairo_matrix_translate(&m, -r.x(), -r.y());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, m_alpha);
    // Drops only the reference made above; the context keeps its own while the pattern is its
    // source.
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void GraphicsContext::drawText(std::string_view text, const Rect& r, const TextStyle& style)
{
    // Text takes its colours from the style, not from setFillColor(), so alpha has to be worked
    // into a copy of the style, shadow and stroke included.
    if (m_alpha < 1) {
        TextStyle faded = style;
        faded.color.alpha *= m_alpha;
        faded.strokeColor.alpha *= m_alpha;
        faded.shadowColor.alpha *= m_alpha;
        TextRenderer::draw(cairo(), text, r, faded);
        return;
    }
    TextRenderer::draw(cairo(), text, r, style);
}

} // namespace tessaly
