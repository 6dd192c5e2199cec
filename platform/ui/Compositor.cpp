#include "ui/Compositor.h"

#include "foundation/FileUtils.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/View.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tessaly {

namespace {

// Views larger than this are drawn straight into the picture every frame instead of cached.
constexpr double kMaxCachePixels = 4096.0 * 4096.0;

void setColor(cairo_t* cr, const Color& c, double alpha)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

void roundedRect(cairo_t* cr, const Rect& r, double radius)
{
    radius = std::min({ radius, r.width() / 2, r.height() / 2 });
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    constexpr double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void paintBackground(cairo_t* cr, View& view, const Rect& b, double alpha)
{
    const Color& bg = view.backgroundColor();
    if (bg.isClear())
        return;
    roundedRect(cr, b, view.cornerRadius());
    if (bg.pattern) {
        cairo_save(cr);
        cairo_clip(cr);
        GraphicsContext ctx(cr, b.size);
        ctx.setAlpha(alpha);
        ctx.drawTiledImage(*bg.pattern, b);
        cairo_restore(cr);
        return;
    }
    setColor(cr, bg, alpha);
    cairo_fill(cr);
}

void paintBorder(cairo_t* cr, View& view, const Rect& b, double alpha)
{
    double w = view.borderWidth();
    if (w <= 0 || view.borderColor().isClear())
        return;
    roundedRect(cr, b.insetBy(w / 2, w / 2), std::max(0.0, view.cornerRadius() - w / 2));
    setColor(cr, view.borderColor(), alpha);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

} // namespace

Compositor::Compositor() = default;

Compositor::~Compositor()
{
    if (m_target)
        cairo_surface_destroy(m_target);
    if (m_gardenScratch)
        cairo_surface_destroy(m_gardenScratch);
}

void Compositor::ensureTarget(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (m_target && cairo_image_surface_get_width(m_target) == width
        && cairo_image_surface_get_height(m_target) == height)
        return;
    if (m_target)
        cairo_surface_destroy(m_target);
    m_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

namespace {

// RGBA rows into the picture's premultiplied native-order pixels.
void convertFrame(const PixelFrame& frame, unsigned char* out, int outStride)
{
    for (int y = 0; y < frame.height; ++y) {
        int srcRow = frame.bottomUp ? frame.height - 1 - y : y;
        const std::uint8_t* in = frame.pixels + static_cast<std::size_t>(srcRow) * frame.stride;
        auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * outStride);
        for (int x = 0; x < frame.width; ++x, in += 4) {
            std::uint32_t a = in[3];
            if (a == 255) {
                dst[x] = 0xff000000u | (std::uint32_t(in[0]) << 16) | (std::uint32_t(in[1]) << 8) | in[2];
            } else {
                std::uint32_t r = (in[0] * a + 127) / 255, g = (in[1] * a + 127) / 255, b = (in[2] * a + 127) / 255;
                dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
}

bool frameIsUsable(const PixelFrame& f)
{
    return f.pixels && f.width > 0 && f.height > 0 && f.stride >= f.width * 4;
}

} // namespace

void Compositor::drawGarden(const PixelFrame& frame)
{
    int w = cairo_image_surface_get_width(m_target), h = cairo_image_surface_get_height(m_target);
    cairo_surface_flush(m_target);
    if (frame.width == w && frame.height == h) {
        convertFrame(frame, cairo_image_surface_get_data(m_target), cairo_image_surface_get_stride(m_target));
        cairo_surface_mark_dirty(m_target);
        return;
    }
    if (!m_gardenScratch || cairo_image_surface_get_width(m_gardenScratch) != frame.width
        || cairo_image_surface_get_height(m_gardenScratch) != frame.height) {
        if (m_gardenScratch)
            cairo_surface_destroy(m_gardenScratch);
        m_gardenScratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame.width, frame.height);
    }
    cairo_surface_flush(m_gardenScratch);
    convertFrame(frame, cairo_image_surface_get_data(m_gardenScratch), cairo_image_surface_get_stride(m_gardenScratch));
    cairo_surface_mark_dirty(m_gardenScratch);
    cairo_t* cr = cairo_create(m_target);
    cairo_scale(cr, static_cast<double>(w) / frame.width, static_cast<double>(h) / frame.height);
    cairo_set_source_surface(cr, m_gardenScratch, 0, 0);
    // Without padding the edges would fade to transparent when the frame is scaled up.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void Compositor::compose(View& root, const PixelFrame* garden, Size points, double scale)
{
    root.layoutIfNeeded();
    int w = static_cast<int>(std::lround(points.width * scale));
    int h = static_cast<int>(std::lround(points.height * scale));
    ensureTarget(w, h);
    if (garden && frameIsUsable(*garden)) {
        drawGarden(*garden);
    } else {
        cairo_t* cr = cairo_create(m_target);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_t* cr = cairo_create(m_target);
    cairo_scale(cr, scale, scale);
    renderView(cr, root, scale, Layer::currentTime());
    cairo_destroy(cr);
    cairo_surface_flush(m_target);
}

void Compositor::renderContent(cairo_t* cr, View& view, const Rect& b, double alpha, double scale)
{
    if (view.contentChangesOverTime())
        view.setNeedsDisplay();
    if (b.width() <= 0 || b.height() <= 0)
        return;
    if (b.width() * b.height() * scale * scale > kMaxCachePixels) {
        cairo_save(cr);
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_clip(cr);
        cairo_translate(cr, b.x(), b.y());
        if (alpha < 1)
            cairo_push_group(cr);
        {
            GraphicsContext ctx(cr, b.size);
            view.draw(ctx, { 0, 0, b.width(), b.height() });
        }
        if (alpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* cache = nullptr;
    if (!view.needsDisplay() && view.m_contentCacheSize == b.size && view.m_contentCacheScale == scale) {
        cache = view.m_contentCache;
    } else {
        if (view.m_contentCache)
            cairo_surface_destroy(view.m_contentCache);
        GraphicsContext ctx(b.size, scale);
        view.draw(ctx, { 0, 0, b.width(), b.height() });
        cache = view.m_contentCache = ctx.takeSurface();
        view.m_contentCacheSize = b.size;
        view.m_contentCacheScale = scale;
        view.m_needsDisplay = false;
    }
    if (!cache)
        return;
    cairo_set_source_surface(cr, cache, b.x(), b.y());
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
}

void Compositor::renderView(cairo_t* cr, View& view, double scale, double time)
{
    if (view.isHidden())
        return;
    Layer::State s = view.layer().presentationStateAt(time);
    if (s.opacity < 0.01)
        return;
    auto transition = view.layer().hasAnimations() ? view.layer().activeTransition() : std::nullopt;

    cairo_save(cr);
    cairo_translate(cr, s.position.x, s.position.y);
    if (!s.transform.isIdentity()) {
        cairo_matrix_t m { s.transform.a, s.transform.b, s.transform.c, s.transform.d, s.transform.tx, s.transform.ty };
        cairo_transform(cr, &m);
    }
    const Rect& b = s.bounds;
    cairo_translate(cr, -(b.x() + b.width() / 2), -(b.y() + b.height() / 2));

    bool group = transition || (s.opacity < 1 && !view.subviews().empty());
    double alpha = group ? 1 : s.opacity;
    if (group)
        cairo_push_group(cr);

    paintBackground(cr, view, b, alpha);
    if (view.clipsToBounds()) {
        roundedRect(cr, b, view.cornerRadius());
        cairo_clip(cr);
    }
    renderContent(cr, view, b, alpha, scale);
    auto subs = view.subviews();
    for (auto& sub : subs)
        renderView(cr, *sub, scale, time);
    if (view.clipsToBounds())
        cairo_reset_clip(cr);
    paintBorder(cr, view, b, alpha);

    if (group) {
        cairo_pattern_t* live = cairo_pop_group(cr);
        if (transition && transition->snapshot) {
            const Image& snap = *transition->snapshot;
            cairo_pattern_t* old = cairo_pattern_create_for_surface(snap.surface());
            cairo_matrix_t m;
            cairo_matrix_init_scale(&m, snap.scale(), snap.scale());
            cairo_matrix_translate(&m, -b.x(), -b.y());
            cairo_pattern_set_matrix(old, &m);
            double p = transition->progress;
            cairo_push_group(cr);
            switch (transition->kind) {
            case ViewAnimationTransition::FlipFromLeft:
            case ViewAnimationTransition::FlipFromRight: {
                // A card turning about its vertical axis: the old face narrows, then the new widens.
                double squeeze = std::max(std::fabs(std::cos(p * std::numbers::pi)), 1e-3);
                cairo_translate(cr, b.midX(), 0);
                cairo_scale(cr, squeeze, 1);
                cairo_translate(cr, -b.midX(), 0);
                cairo_set_source(cr, p < 0.5 ? old : live);
                cairo_paint(cr);
                break;
            }
            case ViewAnimationTransition::CurlUp:
                // The old page lifts off upwards, uncovering the new one from the bottom.
                cairo_set_source(cr, live);
                cairo_paint(cr);
                cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height() * (1 - p));
                cairo_clip(cr);
                cairo_set_source(cr, old);
                cairo_paint(cr);
                break;
            default:
                // Curl down: the new page comes down over the old one.
                cairo_set_source(cr, old);
                cairo_paint(cr);
                cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height() * p);
                cairo_clip(cr);
                cairo_set_source(cr, live);
                cairo_paint(cr);
                break;
            }
            cairo_pattern_t* mixed = cairo_pop_group(cr);
            cairo_pattern_destroy(old);
            cairo_pattern_destroy(live);
            live = mixed;
        }
        cairo_set_source(cr, live);
        cairo_paint_with_alpha(cr, s.opacity);
        cairo_pattern_destroy(live);
    }
    cairo_restore(cr);
}

bool Compositor::changesOverTime(const View& root)
{
    if (root.isHidden())
        return false;
    if (root.hasRunningAnimations() || root.contentChangesOverTime())
        return true;
    const auto& subviews = root.subviews();
    return std::any_of(
        subviews.begin(), subviews.end(), [](const std::shared_ptr<View>& sub) { return changesOverTime(*sub); });
}

std::shared_ptr<Image> Compositor::snapshot(View& view, double scale)
{
    Rect b = view.bounds();
    Size size { std::max(1.0, b.width()), std::max(1.0, b.height()) };
    view.layoutIfNeeded();
    return Image::draw(size, scale, [&](GraphicsContext& ctx) {
        cairo_t* cr = ctx.cairo();
        double time = Layer::currentTime();
        cairo_translate(cr, -b.x(), -b.y());
        paintBackground(cr, view, b, 1);
        renderContent(cr, view, b, 1, scale);
        auto subs = view.subviews();
        for (auto& sub : subs)
            renderView(cr, *sub, scale, time);
        paintBorder(cr, view, b, 1);
    });
}

const std::uint8_t* Compositor::pixels() const
{
    return m_target ? cairo_image_surface_get_data(m_target) : nullptr;
}

int Compositor::width() const
{
    return m_target ? cairo_image_surface_get_width(m_target) : 0;
}

int Compositor::height() const
{
    return m_target ? cairo_image_surface_get_height(m_target) : 0;
}

int Compositor::stride() const
{
    return m_target ? cairo_image_surface_get_stride(m_target) : 0;
}

std::shared_ptr<Image> Compositor::image() const
{
    if (!m_target)
        return nullptr;
    cairo_surface_t* target = m_target;
    return Image::draw(
        { static_cast<double>(width()), static_cast<double>(height()) }, 1, [target](GraphicsContext& ctx) {
            cairo_t* cr = ctx.cairo();
            cairo_set_source_surface(cr, target, 0, 0);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
        });
}

Result<std::vector<std::uint8_t>> Compositor::pngData() const
{
    auto img = image();
    if (!img)
        return Result<std::vector<std::uint8_t>>::failure("nothing has been composed");
    return img->pngData();
}

Status Compositor::writePng(const std::filesystem::path& path) const
{
    auto png = pngData();
    if (!png)
        return Status::failure(png.error());
    return writeFileAtomically(path, png.value());
}

} // namespace tessaly
