#pragma once

#include "foundation/Result.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tessaly {

class Image;
class View;

// One frame of the garden as the GL layer reads it back: RGBA bytes, `stride` bytes per row.
// GL reads rows bottom-up; `bottomUp` says so.
struct PixelFrame {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool bottomUp = false;
    // Which garden frame this is: a frame drawn later has a higher serial (0: not known, always
    // composed).
    std::uint64_t serial = 0;
};

// Draws a view tree over the garden's last frame into one picture (ARGB32, premultiplied, native
// byte order). Views are drawn as the layer shows them now (animations included); each view's
// content comes from its cache, redrawn only after setNeedsDisplay.
class Compositor {
public:
    Compositor();
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Lays out the tree, then draws the garden frame (scaled to fill the picture when its size
    // differs) and the tree over it. `points` is the screen size; the picture is points x scale.
    void compose(View& root, const PixelFrame* garden, Size points, double scale);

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
    static void renderContent(cairo_t* cr, View& view, const Rect& bounds, double alpha, double scale);
    void ensureTarget(int width, int height);
    void drawGarden(const PixelFrame& frame);

    cairo_surface_t* m_target = nullptr;
    cairo_surface_t* m_gardenScratch = nullptr;
};

} // namespace tessaly
