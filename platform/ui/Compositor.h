#pragma once

#include "foundation/Result.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace tessaly {

class Image;
class ImageView;
class View;

// One frame of the garden as the GL layer reads it back: RGBA bytes, `stride` bytes per row.
// GL reads rows bottom-up; `bottomUp` says so. A frame without `pixels` is read where it lies, a
// box at a time, by `readBox` (x, y from the top left; RGBA, top row first, width * 4 bytes a row),
// so only the boxes a compose redraws are ever read and no copy of the whole is kept.
struct PixelFrame {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool bottomUp = false;
    // Which garden frame this is: a frame drawn later has a higher serial (0: not known, always
    // composed).
    std::uint64_t serial = 0;
    std::function<bool(int x, int y, int width, int height, std::uint8_t* rgba)> readBox {};
};

// A box of the picture in pixels.
struct PixelBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::int64_t area() const { return std::int64_t(width) * height; }
};

// Draws a view tree over the garden's last frame into one picture (ARGB32, premultiplied, native
// byte order). Views are drawn as the layer shows them now (animations included); each view's
// content comes from its cache, redrawn only after setNeedsDisplay.
//
// The picture is kept from one compose to the next, and a compose redraws only where it changed:
// the boxes a changed view covered in the last picture and covers now (a view changes with its
// look, content, geometry, visibility, place among its siblings or a running animation; a view
// that came or went changes where it is or was). A new garden frame, another picture size or
// another root redraws everything. A garden frame of the picture's size is converted to the
// picture's pixels only in the boxes being redrawn, straight from the frame (nothing of it is kept
// but its serial); one of another size is converted and scaled once per garden frame and kept.
class Compositor {
public:
    Compositor();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Lays out the tree, then draws the garden frame (scaled to fill the picture when its size
    // differs) and the tree over it. `points` is the screen size; the picture is points x scale.
    void compose(View& root, const PixelFrame* garden, Size points, double scale);

    // The boxes the last compose redrew (none when nothing changed) and their pixels.
    const std::vector<PixelBox>& changedBoxes() const { return m_changed; }
    std::int64_t composedPixels() const { return m_composedPixels; }
    // The bytes of the garden frame kept converted (a frame of another size than the picture).
    std::size_t keptGardenBytes() const;
    // The next compose redraws the whole picture.
    void invalidateAll() { m_everything = true; }
    // Whether a view of the last picture animates: the next one differs even when nothing is set.
    bool showsAnimation() const { return m_showsAnimation; }
    // When the next picture of a frame animation shown in the last picture is due (the shimmer of
    // a bar), on the layers' clock; none when none is shown. Such an animation changes the picture
    // only at its frames: between them the last picture stands, and showsAnimation() is false.
    std::optional<double> nextContentChange() const { return m_nextContentChange; }
    bool contentChangeDue(double now) const { return m_nextContentChange && *m_nextContentChange <= now; }
    // The first such picture due after `now`, asked of the animations themselves: one already due
    // is composed at this frame, and a frame later the next one comes.
    std::optional<double> nextContentChangeAfter(double now) const;
    // Views the last compose looked at to find what changed (a still subtree is passed over
    // unless views came, went or were reordered).
    std::int64_t surveyedViews() const { return m_surveyed; }
    // Pixels of a garden frame read where it lies since the compositor was made (a box redrawn
    // over the same frame again is not read again).
    std::int64_t gardenPixelsRead() const { return m_gardenPixelsRead; }
    // Pixels of the changed boxes taken from a picture kept of them since the compositor was made
    // (a frame animation's picture shown again over a still tree and garden).
    std::int64_t reusedPixels() const { return m_reusedPixels; }

    const std::uint8_t* pixels() const;
    int width() const;
    int height() const;
    int stride() const;
    // The picture as an image (a copy) and as PNG bytes.
    std::shared_ptr<Image> image() const;
    Result<std::vector<std::uint8_t>> pngData() const;
    Status writePng(const std::filesystem::path& path) const;

    // Whether a shown view of the tree animates (a running layer animation, or content that
    // changes with the clock): its picture changes with every frame even when nothing is set.
    static bool changesOverTime(const View& root);
    // The view's content and subviews in its own bounds, as an image (for transitions and tests).
    static std::shared_ptr<Image> snapshot(View& view, double scale);
    // Draws `view` with its subviews in the coordinate space of its superview.
    static void renderView(cairo_t* cr, View& view, double scale, double time);

private:
    // Where a view showed in the last picture.
    struct Shown {
        std::uint64_t identity = 0;
        std::uint64_t changes = 0;
        std::uint64_t treeChanges = 0;
        std::uint64_t generation = 0;
        bool animating = false;
        bool treeAnimating = false; // this view or one under it
        // A frame animation's picture as last shown.
        const void* picture = nullptr;
        PixelBox own;
        PixelBox tree; // the view with its subviews
        // Where its superview put it: the mapping into the picture and the clip.
        double toPicture[6] = {};
        PixelBox clip;
    };
    struct Culling;

    static void renderContent(cairo_t* cr, View& view, const Rect& bounds, double alpha, double scale);
    static void renderTree(cairo_t* cr, View& view, double scale, double time, const Culling* culling);
    void ensureTarget(int width, int height);
    // Brings the kept garden picture up to date with the frame; true when it changed.
    bool updateGarden(const PixelFrame& frame);
    // For a frame of the picture's size, which is read where it is: true when it is another frame
    // than the last one (a kept picture of another size goes).
    bool noteGardenSerial(const PixelFrame& frame);
    void convertGardenInto(const PixelFrame& frame, cairo_surface_t* out);
    // The garden under the changed boxes into the picture, for a frame read where it is.
    void placeGardenBoxes(const PixelFrame& frame, unsigned char* data, int stride);
    // Notes where the tree shows now and adds to `damage` where it changed.
    // A survey that is not `whole` passes over a subtree that neither changed nor animates and
    // sits where it sat.
    PixelBox survey(View& view, const cairo_matrix_t& toPicture, const PixelBox& clip, double time, bool whole,
        cairo_region_t* damage);
    // Where the frame animations of the last picture changed it, from what was noted of them then:
    // for a compose where nothing else can have changed. None when one of them is no longer known.
    cairo_region_t* frameAnimationDamage(double time);
    // The changed boxes from the pictures kept of them for the frame animations' pictures now; false
    // (nothing copied) unless every box is kept.
    bool placeKeptComposedBoxes(unsigned char* data, int stride);
    void keepComposedBoxes(const unsigned char* data, int stride);

    cairo_surface_t* m_target = nullptr;
    cairo_surface_t* m_gardenScratch = nullptr;
    // The garden frame in the picture's pixels and size, and which frame it is.
    cairo_surface_t* m_garden = nullptr;
    std::uint64_t m_gardenSerial = 0;
    // The serial of the last frame read where it is, when there was one.
    std::optional<std::uint64_t> m_directGardenSerial;
    bool m_composedGarden = false;
    const View* m_root = nullptr;
    std::uint64_t m_rootIdentity = 0;
    double m_scale = 0;
    bool m_everything = true;
    std::uint64_t m_generation = 0;
    std::unordered_map<const View*, Shown> m_shown;
    std::vector<PixelBox> m_changed;
    std::int64_t m_composedPixels = 0;
    bool m_showsAnimation = false;
    std::optional<double> m_nextContentChange;
    // The frame animations of the last picture (held weakly: a view may go before the next look).
    std::vector<std::weak_ptr<const View>> m_frameAnimations;
    std::uint64_t m_structure = 0;
    // The views' change count when the last compose looked at them.
    std::optional<std::uint64_t> m_lookedAtChanges;
    std::int64_t m_surveyed = 0;
    // The pictures of the frame animations (in m_frameAnimations' order) as the last compose showed
    // them, and the changed boxes as composed for such pictures while nothing else changed: a
    // shimmer at rest alternates between pictures already composed.
    std::vector<const void*> m_framePictures;
    struct KeptComposedBox {
        std::vector<const void*> pictures;
        PixelBox box;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<KeptComposedBox> m_keptComposed;
    std::int64_t m_reusedPixels = 0;
    // The garden frame read where it is, as it showed under the last compose's small boxes: a box
    // redrawn over the same frame is not read again.
    struct KeptGardenBox {
        PixelBox box;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<KeptGardenBox> m_keptGarden;
    std::uint64_t m_keptGardenSerial = 0;
    std::int64_t m_gardenPixelsRead = 0;
};

} // namespace tessaly
