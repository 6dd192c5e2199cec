/*
 * Composes a tree of views over an optional garden frame into one cairo picture, redrawing just
 * the boxes that changed. A compose first surveys the views, comparing each with the record kept
 * of it from before and gathering the differences as a damage region; it then refills those boxes
 * with what lies beneath and renders the tree clipped to them. Survey and rendering must agree on
 * geometry and visibility, or stale pixels remain. When only frame animations can have moved on,
 * the survey is skipped and boxes composed earlier may be copied back.
 */
#include "ui/Compositor.h"

#include "foundation/FileUtils.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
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
// The pictures of a frame animation kept drawn, per view, at most about this many bytes.
constexpr std::size_t kKeptPicturesBytes = 512 * 1024;
// The garden under the last compose's boxes kept as read, at most this many bytes.
constexpr std::size_t kKeptGardenBytes = 128 * 1024;
// The changed boxes kept as composed for a frame animation's pictures (a bar's shimmer).
constexpr std::size_t kKeptComposedBytes = 256 * 1024;

// Cairo takes straight components here and premultiplies them itself, so the extra opacity goes
// into the alpha alone.
void setColor(cairo_t* cr, const Color& c, double alpha)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

// Only adds the path; the caller fills, strokes or clips with it. The radius is held to half the
// shorter side, so 15 on a 40 by 20 rectangle becomes 10. The new sub-path keeps cairo from
// joining the first arc to an earlier current point.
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
    // For a pattern the rounded path becomes the clip, and the tiles are drawn through it. The
    // save and restore keep that clip away from what is painted next.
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

// Cairo centres a stroke on its path, so the path is moved in by half the width to keep the border
// inside the bounds. A border 4 wide on a radius of 10 runs along a path 2 further in with radius
// 8, and its outer edge has radius 10 again.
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

// The three surfaces belong to the compositor and each may still be null, since they are made when
// first needed.
Compositor::~Compositor()
{
    if (m_target)
        cairo_surface_destroy(m_target);
    if (m_gardenScratch)
        cairo_surface_destroy(m_gardenScratch);
    if (m_garden)
        cairo_surface_destroy(m_garden);
}

// A replaced picture has none of the earlier pixels, so everything must be redrawn into it. Sizes
// below 1 are raised to 1.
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
    m_everything = true;
}

namespace {

// c * a / 255, rounded to the nearest (a multiply and two shifts instead of a division).
inline std::uint32_t premultiply(std::uint32_t c, std::uint32_t a)
{
    // With c = 200 and a = 128 the sum is 25728; a shift gives 100, and (25728 + 100) >> 8 is 100,
    // matching 200 * 128 / 255 = 100.4 rounded.
    const std::uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Columns [x0, x1) of the picture's row y from the frame's RGBA, premultiplied, in native order.
void convertRow(const PixelFrame& frame, int y, int x0, int x1, std::uint32_t* dst)
{
    // A bottom-up frame stores its last row first: in one 100 rows high, row 0 of the picture is
    // read from stored row 99.
    const int srcRow = frame.bottomUp ? frame.height - 1 - y : y;
    const std::uint8_t* in = frame.pixels + static_cast<std::size_t>(srcRow) * frame.stride + std::size_t(x0) * 4;
    for (int x = x0; x < x1; ++x, in += 4) {
        const std::uint32_t a = in[3];
        // Opaque pixels need no multiplying. In both branches the result is a 32-bit value with
        // alpha in the top byte, then red, green and blue, which is how cairo lays out ARGB32
        // whatever the byte order of the machine.
        if (a == 255) {
            dst[x] = 0xff000000u | (std::uint32_t(in[0]) << 16) | (std::uint32_t(in[1]) << 8) | in[2];
        } else {
            dst[x] = (a << 24) | (premultiply(in[0], a) << 16) | (premultiply(in[1], a) << 8) | premultiply(in[2], a);
        }
    }
}

// Columns [x, x + width) of rows [y, y + height) of the frame into the same place of the picture's
// pixels: from the frame's bytes, or read box by box (a band of rows at a time) where it has none.
// A box that cannot be read is left black.
void convertBox(const PixelFrame& frame, int x, int y, int width, int height, unsigned char* out, int outStride)
{
    const auto row
        = [&](int r) { return reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(r) * outStride); };
    if (frame.pixels) {
        for (int r = y; r < y + height; ++r)
            convertRow(frame, r, x, x + width, row(r));
        return;
    }
    // The band limits the temporary buffer to about 256 KB: a box 1000 wide takes 4000 bytes a
    // row, so 65 rows are read at a time. A row wider than the limit is still read whole, as at
    // least one row is needed to advance.
    constexpr int kBandBytes = 256 * 1024;
    const int band = std::max(1, std::min(height, kBandBytes / std::max(1, width * 4)));
    std::vector<std::uint8_t> read(std::size_t(width) * 4 * std::size_t(band));
    for (int top = y; top < y + height; top += band) {
        const int rows = std::min(band, y + height - top);
        // The band is described as a small top-down frame of its own, so its rows and columns
        // count from 0, while the destination is still addressed by the picture's coordinates.
        const PixelFrame part { read.data(), width, rows, width * 4, false, frame.serial, {} };
        const bool ok = frame.readBox(x, top, width, rows, read.data());
        for (int r = 0; r < rows; ++r) {
            if (ok)
                convertRow(part, r, 0, width, row(top + r) + x);
            else
                std::fill_n(row(top + r) + x, width, 0xff000000u);
        }
    }
}

// RGBA rows into the picture's premultiplied native-order pixels.
void convertFrame(const PixelFrame& frame, unsigned char* out, int outStride)
{
    convertBox(frame, 0, 0, frame.width, frame.height, out, outStride);
}

// Checked before a frame is used at all: with bytes, each stored row must hold four bytes per
// column; without them there must be a function to read boxes.
bool frameIsUsable(const PixelFrame& f)
{
    if (f.width <= 0 || f.height <= 0)
        return false;
    return f.pixels ? f.stride >= f.width * 4 : bool(f.readBox);
}

bool isEmpty(const PixelBox& b)
{
    return b.width <= 0 || b.height <= 0;
}

bool operator==(const PixelBox& a, const PixelBox& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Boxes that merely touch share no pixel and give the empty box: columns 0 to 10 and 10 to 20 do
// not overlap, because the right edge is exclusive.
PixelBox intersect(const PixelBox& a, const PixelBox& b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return { x0, y0, x1 - x0, y1 - y0 };
}

// Empty boxes are passed over rather than merged, since the empty box sits at 0, 0 and would
// stretch the result to the picture's corner.
PixelBox unite(const PixelBox& a, const PixelBox& b)
{
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return { x0, y0, x1 - x0, y1 - y0 };
}

// The pixels `r` touches once mapped into the picture, with one more on each side for the
// antialiased edges.
PixelBox boxOf(const cairo_matrix_t& toPicture, const Rect& r)
{
    // Written as a negated comparison so that a NaN size also counts as empty.
    if (!(r.width() > 0) || !(r.height() > 0))
        return {};
    // All four corners are mapped because a rotation can make any of them the outermost one.
    double xs[4] = { r.minX(), r.maxX(), r.maxX(), r.minX() };
    double ys[4] = { r.minY(), r.minY(), r.maxY(), r.maxY() };
    for (int i = 0; i < 4; ++i)
        cairo_matrix_transform_point(&toPicture, &xs[i], &ys[i]);
    // The limit of 2^28 keeps both the edges and the widths computed from them within an int, even
    // for a view transformed far away. An edge that is not finite becomes 0, as converting it to
    // int would be undefined.
    constexpr double kFar = 1 << 28;
    auto edge = [&](double v) { return std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0.0; };
    const double x0 = edge(std::min({ xs[0], xs[1], xs[2], xs[3] }));
    const double x1 = edge(std::max({ xs[0], xs[1], xs[2], xs[3] }));
    const double y0 = edge(std::min({ ys[0], ys[1], ys[2], ys[3] }));
    const double y1 = edge(std::max({ ys[0], ys[1], ys[2], ys[3] }));
    // An extent from 10 to 20.5 gives left 9 and right 22, a box 13 wide.
    const int left = int(std::floor(x0)) - 1, top = int(std::floor(y0)) - 1;
    const int right = int(std::ceil(x1)) + 1, bottom = int(std::ceil(y1)) + 1;
    return { left, top, right - left, bottom - top };
}

// Empty boxes are dropped here, so callers may pass the box of a view that shows nowhere.
void addBox(cairo_region_t* region, const PixelBox& b)
{
    if (isEmpty(b))
        return;
    const cairo_rectangle_int_t r { b.x, b.y, b.width, b.height };
    cairo_region_union_rectangle(region, &r);
}

} // namespace

// Lets renderTree skip whole branches. It relies on the records the survey has just brought up to
// date and borrows both pointers, so it must not outlive the compose that made it.
struct Compositor::Culling {
    const std::unordered_map<const View*, Shown>* shown = nullptr;
    const cairo_region_t* damage = nullptr;

    // Whether nothing of the view and its subviews shows inside the boxes being redrawn.
    bool outside(const View& view) const
    {
        // A view without a record is drawn, as nothing is known about where it shows.
        auto it = shown->find(&view);
        if (it == shown->end())
            return false;
        // The tree box covers the subviews too, including those reaching outside a view that does
        // not clip, so one test settles the whole branch.
        const PixelBox& b = it->second.tree;
        if (isEmpty(b))
            return true;
        const cairo_rectangle_int_t r { b.x, b.y, b.width, b.height };
        return cairo_region_contains_rectangle(damage, &r) == CAIRO_REGION_OVERLAP_OUT;
    }
};

// Fills the whole of `out` from the frame. At equal sizes the pixels are converted straight into
// it; otherwise they go to a scratch surface of the frame's size, kept for the next call, and
// cairo scales that. The flush before and mark_dirty after writing are required by cairo whenever
// pixels are touched behind its back.
void Compositor::convertGardenInto(const PixelFrame& frame, cairo_surface_t* out)
{
    int w = cairo_image_surface_get_width(out), h = cairo_image_surface_get_height(out);
    cairo_surface_flush(out);
    if (frame.width == w && frame.height == h) {
        convertFrame(frame, cairo_image_surface_get_data(out), cairo_image_surface_get_stride(out));
        cairo_surface_mark_dirty(out);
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
    cairo_t* cr = cairo_create(out);
    // A frame 400 wide for a picture 800 wide gives a horizontal factor of 2; each axis has its
    // own, so the frame is stretched to fill and its proportions may change.
    cairo_scale(cr, static_cast<double>(w) / frame.width, static_cast<double>(h) / frame.height);
    cairo_set_source_surface(cr, m_gardenScratch, 0, 0);
    // Without padding the edges would fade to transparent when the frame is scaled up.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // Replaces the old pixels, alpha included, where the default operator would blend a
    // translucent frame over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// Keeps a copy of the frame scaled to the picture and tells whether it had to be made anew,
// because of a new serial or a new picture size. The picture must already have its final size,
// which is what the copy is measured against.
bool Compositor::updateGarden(const PixelFrame& frame)
{
    const int w = cairo_image_surface_get_width(m_target), h = cairo_image_surface_get_height(m_target);
    if (m_garden && cairo_image_surface_get_width(m_garden) == w && cairo_image_surface_get_height(m_garden) == h
        && m_gardenSerial == frame.serial)
        return false;
    if (!m_garden || cairo_image_surface_get_width(m_garden) != w || cairo_image_surface_get_height(m_garden) != h) {
        if (m_garden)
            cairo_surface_destroy(m_garden);
        m_garden = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    convertGardenInto(frame, m_garden);
    m_gardenSerial = frame.serial;
    // The copy is now what the picture shows, so a later return to reading frames in place must
    // count as a new frame, even one whose serial was seen that way before.
    m_directGardenSerial.reset();
    return true;
}

// Fills each changed box with the garden, for a frame of the picture's own size. The kept list is
// rebuilt on each call from the boxes of this compose, so a box not redrawn this time loses its
// copy.
void Compositor::placeGardenBoxes(const PixelFrame& frame, unsigned char* data, int stride)
{
    // The garden under a box redrawn again over the same frame (a frame animation's next picture)
    // comes from the copy kept of it, not from the frame read again.
    if (m_keptGardenSerial != frame.serial)
        m_keptGarden.clear();
    m_keptGardenSerial = frame.serial;
    std::vector<KeptGardenBox> kept;
    std::size_t keptBytes = 0;
    for (const PixelBox& b : m_changed) {
        const std::size_t rowBytes = std::size_t(b.width) * 4;
        const auto row = [&](int y) { return data + std::size_t(y) * stride + std::size_t(b.x) * 4; };
        auto found = std::find_if(m_keptGarden.begin(), m_keptGarden.end(),
            [&](const KeptGardenBox& box) { return box.box == b && !box.pixels.empty(); });
        if (found != m_keptGarden.end()) {
            for (int y = 0; y < b.height; ++y)
                std::memcpy(row(b.y + y), found->pixels.data() + std::size_t(y) * b.width, rowBytes);
        } else {
            convertBox(frame, b.x, b.y, b.width, b.height, data, stride);
            m_gardenPixelsRead += b.area();
        }
        const std::size_t bytes = rowBytes * std::size_t(b.height);
        // A box that would exceed the limit is placed but not kept, and smaller ones after it may
        // still fit. A box of 256 by 128 takes 131072 bytes, which is exactly the limit.
        if (keptBytes + bytes > kKeptGardenBytes)
            continue;
        keptBytes += bytes;
        if (found != m_keptGarden.end()) {
            // Moving hands the pixels over without copying and leaves the old entry empty; the
            // search above passes over entries with no pixels.
            kept.push_back(std::move(*found));
            continue;
        }
        KeptGardenBox box { b, std::vector<std::uint32_t>(std::size_t(b.width) * std::size_t(b.height)) };
        for (int y = 0; y < b.height; ++y)
            std::memcpy(box.pixels.data() + std::size_t(y) * b.width, row(b.y + y), rowBytes);
        kept.push_back(std::move(box));
    }
    m_keptGarden = std::move(kept);
}

// Counts the scaled copy alone. It is 0 while frames are read in place, as noteGardenSerial() lets
// the copy go.
std::size_t Compositor::keptGardenBytes() const
{
    if (!m_garden)
        return 0;
    return std::size_t(cairo_image_surface_get_stride(m_garden))
        * std::size_t(cairo_image_surface_get_height(m_garden));
}

// The counterpart of updateGarden() for frames read in place: no copy is needed, so an existing
// one is freed, and the serial alone decides whether the frame is new.
bool Compositor::noteGardenSerial(const PixelFrame& frame)
{
    if (m_garden) {
        cairo_surface_destroy(m_garden);
        m_garden = nullptr;
    }
    if (m_directGardenSerial == frame.serial)
        return false;
    m_directGardenSerial = frame.serial;
    return true;
}

// Brings the records of a view and its subviews up to date, adds what changed to `damage`, and
// returns the box in which the branch shows. `toPicture` maps the superview's coordinates to
// pixels and `clip` is what the ancestors let through. With `whole` set no branch is skipped,
// which compose() needs to tell views that are gone from views not looked at.
PixelBox Compositor::survey(
    View& view, const cairo_matrix_t& toPicture, const PixelBox& clip, double time, bool whole, cairo_region_t* damage)
{
    // What renderView leaves out has no record: where a view stops showing is redrawn.
    const auto gone = [&] {
        auto it = m_shown.find(&view);
        if (it == m_shown.end())
            return PixelBox {};
        addBox(damage, it->second.tree);
        m_shown.erase(it);
        return PixelBox {};
    };
    if (view.isHidden())
        return gone();
    const double matrix[6] = { toPicture.xx, toPicture.yx, toPicture.xy, toPicture.yy, toPicture.x0, toPicture.y0 };
    // An unchanged branch is answered from its record. The matrix and clip are compared as well as
    // the change count, because an ancestor that moved or clips differently shifts the branch
    // without anything in it being set. A branch with an animation is always entered.
    if (!whole) {
        auto found = m_shown.find(&view);
        if (found != m_shown.end()) {
            const Shown& shown = found->second;
            if (shown.identity == view.identity() && shown.treeChanges == view.treeChangeCount() && !shown.treeAnimating
                && shown.clip == clip && std::equal(matrix, matrix + 6, shown.toPicture))
                return shown.tree;
        }
    }
    ++m_surveyed;
    const Layer::State s = view.layer().presentationStateAt(time);
    // The same limit as in renderTree: a view that is not drawn must not keep a record, or its old
    // place would not be cleared.
    if (s.opacity < 0.01)
        return gone();
    // The same steps as in renderTree, so that boxes and drawing agree: go to the position, apply
    // the transform there, then step back by half the bounds. Bounds of 100 by 40 at position 50,
    // 20 thus start at 0, 0.
    cairo_matrix_t m = toPicture;
    cairo_matrix_translate(&m, s.position.x, s.position.y);
    if (!s.transform.isIdentity()) {
        const cairo_matrix_t t { s.transform.a, s.transform.b, s.transform.c, s.transform.d, s.transform.tx,
            s.transform.ty };
        // Cairo applies the first operand first, so the view's own transform acts before the
        // mapping to the picture.
        cairo_matrix_multiply(&m, &t, &m);
    }
    const Rect& b = s.bounds;
    cairo_matrix_translate(&m, -(b.x() + b.width() / 2), -(b.y() + b.height() / 2));
    const PixelBox unclipped = boxOf(m, b);
    // The view's own box is always cut to the ancestors' clip. Its subviews get the narrower clip
    // only if the view clips; otherwise they may show beyond it, and the tree box grows to cover
    // them.
    const PixelBox own = intersect(unclipped, clip);
    const PixelBox inner = view.clipsToBounds() ? intersect(unclipped, clip) : clip;
    PixelBox tree = own;
    // A frame animation of an image view changes the picture only at its frames: it is damage
    // when its picture is another than the one shown, and otherwise only tells when to look again.
    const bool moving = view.hasRunningAnimations();
    const auto* frames = !moving && view.contentChangesOverTime() ? dynamic_cast<const ImageView*>(&view) : nullptr;
    const void* picture = nullptr;
    bool pictureChanged = false;
    if (frames) {
        picture = frames->currentImage().get();
        const auto before = m_shown.find(&view);
        // Pictures are told apart by address alone, and a view without a record counts as changed.
        pictureChanged = before == m_shown.end() || before->second.picture != picture;
        // Its next picture is due where the animation's own frames fall, counted from its start.
        if (const auto next = frames->nextImageChange(time)) {
            if (!m_nextContentChange || *next < *m_nextContentChange)
                m_nextContentChange = next;
            // Held weakly, so that being listed here does not keep a removed view alive; users of
            // the list must lock each entry.
            m_frameAnimations.push_back(frames->weak_from_this());
        }
    }
    const bool animating = frames ? pictureChanged : moving || view.contentChangesOverTime();
    m_showsAnimation = m_showsAnimation || (!frames && animating);
    // An image view with a frame animation marks its branch even while its picture stands still.
    // Without that the shortcut above would skip the branch and miss the next picture.
    bool treeAnimating = animating || frames;
    for (const auto& sub : view.subviews()) {
        // The subview must be surveyed before its record is read just below, since the call may
        // update that record or erase it.
        tree = unite(tree, survey(*sub, m, inner, time, whole, damage));
        if (!treeAnimating) {
            auto it = m_shown.find(sub.get());
            treeAnimating = it != m_shown.end() && it->second.treeAnimating;
        }
    }

    Shown& shown = m_shown[&view];
    // Records are found by address, which a new view can take over from a destroyed one. The
    // identity tells them apart; 0 means the record has just been made and has no old place to
    // clear.
    if (shown.identity != view.identity()) {
        // New to the picture (or another view where a gone one was).
        if (shown.identity != 0)
            addBox(damage, shown.tree);
        addBox(damage, tree);
    } else if (shown.changes != view.changeCount() || shown.animating || animating) {
        // Both the old and the new place are redrawn, to clear the one and fill the other. This
        // also happens once after an animation has ended, because the record still says it was
        // animating, so the final state gets drawn.
        addBox(damage, shown.tree);
        addBox(damage, tree);
    } else if (!(shown.own == own)) {
        // Carried along by an ancestor's change.
        addBox(damage, shown.own);
        // The view's own box is enough here: its subviews have added their boxes in their own
        // surveys.
        addBox(damage, own);
    }
    shown.identity = view.identity();
    shown.changes = view.changeCount();
    shown.treeChanges = view.treeChangeCount();
    shown.generation = m_generation;
    shown.animating = animating;
    shown.treeAnimating = treeAnimating;
    shown.picture = picture;
    shown.own = own;
    shown.tree = tree;
    std::copy(matrix, matrix + 6, shown.toPicture);
    shown.clip = clip;
    return tree;
}

// Brings the picture up to date for a picture of `points` at `scale`. What changed is left in
// m_changed as boxes that do not overlap, and it is empty when the picture was already right.
void Compositor::compose(View& root, const PixelFrame* garden, Size points, double scale)
{
    // Layout comes first because it may move or resize views, and the survey has to see the
    // result.
    root.layoutIfNeeded();
    // Rounded to whole pixels and at least 1: 375 points at a scale of 1.5 are 562.5, which
    // becomes 563.
    const int w = std::max(1, static_cast<int>(std::lround(points.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(points.height * scale)));
    ensureTarget(w, h);
    ++m_generation;
    // The records describe one root at one scale. The identity is compared too, as a new root may
    // lie at the old one's address.
    if (&root != m_root || root.identity() != m_rootIdentity || scale != m_scale) {
        m_root = &root;
        m_rootIdentity = root.identity();
        m_scale = scale;
        m_everything = true;
    }
    const bool withGarden = garden && frameIsUsable(*garden);
    // When the garden appears or disappears, the ground beneath every view changes, so no box can
    // be kept.
    if (withGarden != m_composedGarden)
        m_everything = true;
    m_composedGarden = withGarden;
    // A frame of no known serial is taken as new every time, converted straight into the picture.
    const bool gardenUnknown = withGarden && garden->serial == 0;
    // A frame of the picture's size is read where it is, in the boxes redrawn.
    const bool gardenInPlace = withGarden && garden->width == w && garden->height == h;
    if (gardenUnknown)
        m_everything = true;
    else if (withGarden && (gardenInPlace ? noteGardenSerial(*garden) : updateGarden(*garden)))
        m_everything = true;

    const double time = Layer::currentTime();
    m_surveyed = 0;
    // When nothing was set since the last look, no layer animates and the garden frame is the one
    // composed, only a frame animation can have changed the picture: the views are not looked at
    // again, and its boxes are taken from what was noted of them.
    const bool framesOnly = !m_everything && !m_showsAnimation && !m_frameAnimations.empty()
        && m_structure == View::structureChanges() && m_lookedAtChanges == View::displayChanges();
    // A null result means that a noted view is gone or replaced; the full look below then takes
    // over.
    cairo_region_t* damage = framesOnly ? frameAnimationDamage(time) : nullptr;
    if (!damage) {
        m_showsAnimation = false;
        m_nextContentChange.reset();
        m_frameAnimations.clear();
        m_framePictures.clear();
        // The kept boxes show the views as they were at the last look, so they are worthless as
        // soon as the views are looked at again.
        m_keptComposed.clear();
        damage = cairo_region_create();
        cairo_matrix_t toPicture;
        cairo_matrix_init_scale(&toPicture, scale, scale);
        const PixelBox picture { 0, 0, w, h };
        // When views came, went or were reordered every shown view is looked at, and the records of
        // those not found are where something left.
        const bool lookAtAll = m_everything || View::structureChanges() != m_structure;
        // Stored after the comparison above, which needs the old value.
        m_structure = View::structureChanges();
        survey(root, toPicture, picture, time, lookAtAll, damage);
        // Runs only when every shown view was looked at. After a partial survey the skipped
        // branches still carry an older generation and would be taken for gone.
        for (auto it = m_shown.begin(); lookAtAll && it != m_shown.end();) {
            if (it->second.generation == m_generation) {
                ++it;
                continue;
            }
            addBox(damage, it->second.tree);
            it = m_shown.erase(it);
        }
    }
    // Drawing may note changes of its own; the next compose looks at the views again then.
    m_lookedAtChanges = View::displayChanges();
    const cairo_rectangle_int_t whole { 0, 0, w, h };
    const bool everything = m_everything;
    m_everything = false;
    // The survey has run even so, because the records must be right for the next compose; only its
    // damage is replaced by the whole picture.
    if (everything) {
        cairo_region_destroy(damage);
        damage = cairo_region_create_rectangle(&whole);
    } else {
        // Boxes have a pixel added on each side and can reach past the picture, where the raw
        // copies below would write out of bounds.
        cairo_region_intersect_rectangle(damage, &whole);
    }

    m_changed.clear();
    m_composedPixels = 0;
    // The rectangles of a cairo region never overlap, so the sum of their areas counts each pixel
    // once.
    const int count = cairo_region_num_rectangles(damage);
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(damage, i, &r);
        m_changed.push_back({ r.x, r.y, r.width, r.height });
        m_composedPixels += std::int64_t(r.width) * r.height;
    }
    if (m_changed.empty()) {
        cairo_region_destroy(damage);
        return;
    }
    // Kept garden boxes belong to frames read in place, the one path that uses them.
    if (!gardenInPlace)
        m_keptGarden.clear();

    // What lies under the views in the changed boxes: the garden frame, else black.
    cairo_surface_flush(m_target);
    unsigned char* data = cairo_image_surface_get_data(m_target);
    const int stride = cairo_image_surface_get_stride(m_target);
    // This may also be reached after a full look, when frameAnimationDamage() gave up. The kept
    // list has been emptied by then, so nothing is found and the boxes are drawn normally.
    if (framesOnly && placeKeptComposedBoxes(data, stride)) {
        cairo_region_destroy(damage);
        cairo_surface_mark_dirty(m_target);
        return;
    }
    // Three ways to lay the garden: a frame without a serial is converted whole, one of the
    // picture's size is converted in the changed boxes, and any other is copied from the scaled
    // copy. The copy loops work on raw rows, hence the flush before and the mark_dirty after.
    if (gardenUnknown) {
        convertGardenInto(*garden, m_target);
        if (!garden->pixels)
            m_gardenPixelsRead += std::int64_t(garden->width) * garden->height;
    } else if (gardenInPlace) {
        placeGardenBoxes(*garden, data, stride);
    } else if (withGarden) {
        cairo_surface_flush(m_garden);
        const unsigned char* from = cairo_image_surface_get_data(m_garden);
        const int fromStride = cairo_image_surface_get_stride(m_garden);
        for (const PixelBox& b : m_changed)
            for (int y = b.y; y < b.y + b.height; ++y)
                std::memcpy(data + std::size_t(y) * stride + std::size_t(b.x) * 4,
                    from + std::size_t(y) * fromStride + std::size_t(b.x) * 4, std::size_t(b.width) * 4);
    } else {
        for (const PixelBox& b : m_changed)
            for (int y = b.y; y < b.y + b.height; ++y)
                std::fill_n(
                    reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride) + b.x, b.width, 0xff000000u);
    }
    cairo_surface_mark_dirty(m_target);

    cairo_t* cr = cairo_create(m_target);
    // The boxes are in pixels, so the clip is set before the scale to points. It keeps drawing
    // from touching pixels whose ground was not laid again, which would blend translucent views
    // over themselves.
    if (!everything) {
        for (const PixelBox& b : m_changed)
            cairo_rectangle(cr, b.x, b.y, b.width, b.height);
        cairo_clip(cr);
    }
    cairo_scale(cr, scale, scale);
    const Culling culling { &m_shown, damage };
    renderTree(cr, root, scale, time, &culling);
    cairo_destroy(cr);
    cairo_region_destroy(damage);
    cairo_surface_flush(m_target);
    // The list of pictures is filled only by frameAnimationDamage(), so boxes are kept only on
    // passes where nothing but frame animations moved on. If drawing itself noted a change, the
    // result may already be out of date and is not kept.
    if (!m_framePictures.empty() && m_lookedAtChanges == View::displayChanges())
        keepComposedBoxes(data, stride);
}

// Finds the damage from the noted image views alone, or returns null when one of them no longer
// matches its record. The caller owns the region.
cairo_region_t* Compositor::frameAnimationDamage(double time)
{
    // All views are locked and checked before any state is altered, so giving up leaves the notes
    // as they were. The shared pointers also keep the views alive through the second loop.
    std::vector<std::pair<Shown*, std::shared_ptr<const ImageView>>> animations;
    animations.reserve(m_frameAnimations.size());
    for (const auto& weak : m_frameAnimations) {
        auto view = std::static_pointer_cast<const ImageView>(weak.lock());
        const auto shown = view ? m_shown.find(view.get()) : m_shown.end();
        if (shown == m_shown.end() || shown->second.identity != view->identity())
            return nullptr;
        animations.emplace_back(&shown->second, std::move(view));
    }
    cairo_region_t* damage = cairo_region_create();
    m_nextContentChange.reset();
    m_frameAnimations.clear();
    m_framePictures.clear();
    for (auto& [shown, view] : animations) {
        // As a look at the view would note it: a picture other than the one shown is damage, and
        // the box is drawn once more after it changed.
        const void* picture = view->currentImage().get();
        const bool changed = picture != shown->picture;
        if (changed || shown->animating)
            addBox(damage, shown->tree);
        // Set for the one extra redraw after a change: a new picture at this pass gives damage now
        // and, with the picture unchanged, once more at the next.
        shown->animating = changed;
        shown->picture = picture;
        shown->generation = m_generation;
        const auto next = view->nextImageChange(time);
        // An animation with no further picture drops off the list. Once the list is empty, the
        // next compose goes back to looking at the views.
        if (!next)
            continue;
        if (!m_nextContentChange || *next < *m_nextContentChange)
            m_nextContentChange = next;
        // The pictures are added in step with the animations, in a fixed order, so the list as a
        // whole identifies one moment of all running animations.
        m_frameAnimations.push_back(view);
        m_framePictures.push_back(picture);
    }
    return damage;
}

// Copies earlier results back if every changed box was composed before with the same pictures
// showing. The boxes are all searched for before the first copy, so a failure leaves the target
// untouched and the caller can draw normally.
bool Compositor::placeKeptComposedBoxes(unsigned char* data, int stride)
{
    std::vector<const KeptComposedBox*> found;
    for (const PixelBox& b : m_changed) {
        const auto kept = std::find_if(m_keptComposed.begin(), m_keptComposed.end(),
            [&](const KeptComposedBox& k) { return k.box == b && k.pictures == m_framePictures; });
        if (kept == m_keptComposed.end())
            return false;
        found.push_back(&*kept);
    }
    for (const KeptComposedBox* kept : found) {
        const PixelBox& b = kept->box;
        for (int y = 0; y < b.height; ++y)
            std::memcpy(data + std::size_t(b.y + y) * stride + std::size_t(b.x) * 4,
                kept->pixels.data() + std::size_t(y) * b.width, std::size_t(b.width) * 4);
        m_reusedPixels += b.area();
    }
    return true;
}

// Stores the finished pixels of the changed boxes under the current pictures, so that a looping
// animation can be replayed by copying. It stops at the first box that does not fit; the limit
// amounts to 65536 pixels, such as one box of 256 by 256.
void Compositor::keepComposedBoxes(const unsigned char* data, int stride)
{
    std::size_t bytes = 0;
    for (const KeptComposedBox& kept : m_keptComposed)
        bytes += kept.pixels.size() * 4;
    for (const PixelBox& b : m_changed) {
        const std::size_t boxBytes = std::size_t(b.area()) * 4;
        if (bytes + boxBytes > kKeptComposedBytes)
            return;
        bytes += boxBytes;
        KeptComposedBox kept { m_framePictures, b, std::vector<std::uint32_t>(std::size_t(b.area())) };
        for (int y = 0; y < b.height; ++y)
            std::memcpy(kept.pixels.data() + std::size_t(y) * b.width,
                data + std::size_t(b.y + y) * stride + std::size_t(b.x) * 4, std::size_t(b.width) * 4);
        m_keptComposed.push_back(std::move(kept));
    }
}

// Asks each noted view again for the given time instead of using the time noted during the
// compose. Views that have died are passed over, and no value means that no picture is due.
std::optional<double> Compositor::nextContentChangeAfter(double now) const
{
    std::optional<double> first;
    for (const auto& weak : m_frameAnimations)
        if (const auto view = std::static_pointer_cast<const ImageView>(weak.lock()))
            if (const auto next = view->nextImageChange(now); next && (!first || *next < *first))
                first = next;
    return first;
}

// Paints what the view draws itself, in one of three ways: from a set of pictures kept by key,
// straight into the target, or from a single cached surface. `b` is the view's bounds in the
// current coordinates, while draw() always gets a rectangle starting at 0, 0.
void Compositor::renderContent(cairo_t* cr, View& view, const Rect& b, double alpha, double scale)
{
    // Drawn again for its clock's picture; not a change to what the views show (a window waiting
    // for its next change would otherwise never rest while a frame animation shows). A picture
    // named by its key is drawn once and kept.
    const bool overTime = view.contentChangesOverTime();
    const void* key = overTime ? view.contentKey() : nullptr;
    if (overTime && !key)
        view.m_needsDisplay = true;
    // Pictures kept by key are of no use once the view gives no key, so their surfaces are
    // released here.
    if (!key && !view.m_keptPictures.empty()) {
        for (const View::KeptPicture& kept : view.m_keptPictures)
            cairo_surface_destroy(kept.surface);
        view.m_keptPictures.clear();
    }
    if (b.width() <= 0 || b.height() <= 0)
        return;
    if (key && b.width() * b.height() * scale * scale <= kMaxCachePixels && !view.drawsStraight()) {
        // One size and scale apply to all kept pictures, so a change of either, or of the content,
        // discards them together.
        if (view.needsDisplay() || view.m_contentCacheSize != b.size || view.m_contentCacheScale != scale) {
            view.dropContentCaches();
            view.m_contentCacheSize = b.size;
            view.m_contentCacheScale = scale;
            view.m_needsDisplay = false;
        }
        auto kept = std::find_if(view.m_keptPictures.begin(), view.m_keptPictures.end(),
            [key](const View::KeptPicture& picture) { return picture.key == key; });
        if (kept == view.m_keptPictures.end()) {
            GraphicsContext ctx(b.size, scale);
            view.draw(ctx, { 0, 0, b.width(), b.height() });
            cairo_surface_t* drawn = ctx.takeSurface();
            // Without a surface nothing is kept, so drawing is tried again next time.
            if (!drawn)
                return;
            // A long animation of large pictures keeps only the last few.
            if (view.contentCacheBytes() > kKeptPicturesBytes)
                view.dropContentCaches();
            view.m_keptPictures.push_back({ key, drawn });
            kept = view.m_keptPictures.end() - 1;
        }
        cairo_set_source_surface(cr, kept->surface, b.x(), b.y());
        if (alpha >= 1)
            cairo_paint(cr);
        else
            cairo_paint_with_alpha(cr, alpha);
        return;
    }
    // Too large to cache, or asked to be drawn directly. At a scale of 2, bounds of 3000 by 2000
    // are 24 million pixels and over the limit of about 16.8 million; 2000 by 1500 are 12 million
    // and stay cached. A cache left from before is freed, since it would hold memory for nothing.
    if (b.width() * b.height() * scale * scale > kMaxCachePixels || view.drawsStraight()) {
        if (view.m_contentCache) {
            cairo_surface_destroy(view.m_contentCache);
            view.m_contentCache = nullptr;
            view.m_contentCacheSize = {};
            view.m_contentCacheScale = 0;
        }
        view.m_needsDisplay = false;
        cairo_save(cr);
        // A cached surface would cut the drawing off at its edges; the clip gives the direct way
        // the same limit.
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_clip(cr);
        cairo_translate(cr, b.x(), b.y());
        // The drawing is gathered in a group and faded as one. Fading each shape by itself would
        // let overlapping shapes show through each other.
        if (alpha < 1)
            cairo_push_group(cr);
        {
            // The inner block ends the context before the group it draws into is popped.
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
    // The cache holds for exactly one size and scale, so a view drawn at two scales in turn is
    // redrawn each time.
    if (!view.needsDisplay() && view.m_contentCacheSize == b.size && view.m_contentCacheScale == scale) {
        cache = view.m_contentCache;
    } else {
        if (view.m_contentCache)
            cairo_surface_destroy(view.m_contentCache);
        GraphicsContext ctx(b.size, scale);
        view.draw(ctx, { 0, 0, b.width(), b.height() });
        // The view takes over the surface; the old one was destroyed just above, so only one is
        // held.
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

// Draws the branch in full, with no boxes to skip, for targets other than the compositor's own
// picture.
void Compositor::renderView(cairo_t* cr, View& view, double scale, double time)
{
    renderTree(cr, view, scale, time, nullptr);
}

// Draws a view and its subviews back to front: background, own content, subviews, border. The
// context is in the superview's coordinates on entry and is restored before returning. A null
// `culling` draws everything.
void Compositor::renderTree(cairo_t* cr, View& view, double scale, double time, const Culling* culling)
{
    if (view.isHidden() || (culling && culling->outside(view)))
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
    // The position is where the centre of the bounds lies, so the transform turns and scales about
    // the centre.
    cairo_translate(cr, -(b.x() + b.width() / 2), -(b.y() + b.height() / 2));

    // A translucent view with subviews is drawn opaque into a group and faded once at the end. At
    // an opacity of 0.5, fading background and subview separately would let the background show
    // through the subview. A view without subviews passes its opacity to each part and saves the
    // group.
    bool group = transition || (s.opacity < 1 && !view.subviews().empty());
    double alpha = group ? 1 : s.opacity;
    if (group)
        cairo_push_group(cr);

    paintBackground(cr, view, b, alpha);
    // The view's clip joins its ancestors' (and the changed boxes'); the border is drawn after it
    // under theirs alone.
    const bool clips = view.clipsToBounds();
    if (clips) {
        cairo_save(cr);
        roundedRect(cr, b, view.cornerRadius());
        cairo_clip(cr);
    }
    renderContent(cr, view, b, alpha, scale);
    // The loop runs over its own copy of the list, so a change to the view's subviews during
    // drawing cannot upset it.
    auto subs = view.subviews();
    for (auto& sub : subs)
        renderTree(cr, *sub, scale, time, culling);
    if (clips)
        cairo_restore(cr);
    paintBorder(cr, view, b, alpha);

    if (group) {
        cairo_pattern_t* live = cairo_pop_group(cr);
        // Without a snapshot there is nothing to blend from, and the new content is painted as it
        // is.
        if (transition && transition->snapshot) {
            const Image& snap = *transition->snapshot;
            cairo_pattern_t* old = cairo_pattern_create_for_surface(snap.surface());
            cairo_matrix_t m;
            // A pattern matrix maps from drawing coordinates to the pattern's pixels. The bounds'
            // origin is taken off first, then the scale applied: at a scale of 2 with bounds
            // starting at x = 100, x = 110 reads column 20.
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
                // Scaling about the middle of the bounds keeps the axis in place. At progress 0.25
                // the face has about 0.71 of its width; at 0.5 the cosine reaches 0, and the lower
                // limit of 0.001 keeps the matrix invertible, which cairo requires.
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
                // With a height of 400 and progress 0.25, the old page still covers the top 300
                // and the new one shows in the bottom 100. The clip ends with the group popped
                // below.
                cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height() * (1 - p));
                cairo_clip(cr);
                cairo_set_source(cr, old);
                cairo_paint(cr);
                break;
            default:
                // Curl down: the new page comes down over the old one.
                cairo_set_source(cr, old);
                cairo_paint(cr);
                // At progress 0.25 of a height of 400, the new page covers the top 100.
                cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height() * p);
                cairo_clip(cr);
                cairo_set_source(cr, live);
                cairo_paint(cr);
                break;
            }
            cairo_pattern_t* mixed = cairo_pop_group(cr);
            // The blended group has both faces drawn into it, so their patterns are released and
            // it takes the place of the live one.
            cairo_pattern_destroy(old);
            cairo_pattern_destroy(live);
            live = mixed;
        }
        cairo_set_source(cr, live);
        // The view's opacity is applied here once, to the finished group.
        cairo_paint_with_alpha(cr, s.opacity);
        cairo_pattern_destroy(live);
    }
    cairo_restore(cr);
}

// Stops at the first view found to be moving. A hidden view ends the search of its branch, since
// nothing below it is drawn.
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

// Draws the view as it looks in its own coordinates: its position, transform, opacity and hidden
// flag are left out, while those of its subviews apply as usual. Each side is at least 1, so an
// empty view still gives an image.
std::shared_ptr<Image> Compositor::snapshot(View& view, double scale)
{
    Rect b = view.bounds();
    Size size { std::max(1.0, b.width()), std::max(1.0, b.height()) };
    view.layoutIfNeeded();
    return Image::draw(size, scale, [&](GraphicsContext& ctx) {
        cairo_t* cr = ctx.cairo();
        double time = Layer::currentTime();
        // Brings the origin of the bounds to the image's corner, so a scrolled view shows the part
        // in sight.
        cairo_translate(cr, -b.x(), -b.y());
        paintBackground(cr, view, b, 1);
        // Uses the view's own content cache, so a snapshot at another scale replaces what was
        // cached for the screen.
        renderContent(cr, view, b, 1, scale);
        auto subs = view.subviews();
        for (auto& sub : subs)
            renderView(cr, *sub, scale, time);
        paintBorder(cr, view, b, 1);
    });
}

// The memory stays the compositor's and goes away when a compose changes the picture's size. The
// pixels are premultiplied ARGB32, and null means that nothing has been composed yet.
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

// Bytes from one row to the next. Cairo chooses this value, so rows must be stepped by it and not
// by the width times four.
int Compositor::stride() const
{
    return m_target ? cairo_image_surface_get_stride(m_target) : 0;
}

// Copies the picture one to one into a new image, which later composes do not alter. The source
// operator carries alpha over unchanged.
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

// A failure to encode is passed on with its own message, and no file is written in that case.
Status Compositor::writePng(const std::filesystem::path& path) const
{
    auto png = pngData();
    if (!png)
        return Status::failure(png.error());
    return writeFileAtomically(path, png.value());
}

} // namespace tessaly
