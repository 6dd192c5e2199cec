#pragma once

#include "foundation/Result.h"
#include "ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace tessaly {

class GraphicsContext;

// Straight (not premultiplied) RGBA rows, top row first, as an image decoder hands them over.
struct DecodedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes
};

// An immutable picture: pixels at a scale (2 for "@2x" art), and optionally stretch caps that
// keep the borders unscaled when it is drawn larger. Pixels are shared between an image and the
// stretchable copies made from it.
class Image {
public:
    using GifDecoder = std::function<Result<DecodedPixels>(std::span<const std::uint8_t>)>;

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A resource by name through ResourcePaths, kept in the image cache; null when it cannot be
    // found or decoded. On a scale-2 screen "name@2x.ext" is preferred when present.
    static std::shared_ptr<Image> named(std::string_view name);
    // The same lookup, read from disk every time and not cached (a prepared picture is taken instead).
    static std::shared_ptr<Image> namedUncached(std::string_view name);
    // Starts decoding a named picture on a thread of its own; the next namedUncached() of that name
    // takes it (waiting for the decode if it still runs) instead of reading the file. For a picture
    // certain to be shown soon, decoded while the main thread waits for something else. Main thread
    // only; a picture is held until taken or discarded.
    static void prepareUncached(std::string_view name);
    // Drops the prepared pictures nobody took (waiting for decodes still running).
    static void discardPrepared();
    static std::size_t preparedCount();
    // Prepared pictures taken so far by namedUncached() (main thread only).
    static std::size_t preparedTakenCount();
    static Result<std::shared_ptr<Image>> fromFile(const std::filesystem::path& path, double scale = 1);
    // PNG decodes here; GIF through the installed decoder (the game installs its own at start).
    static Result<std::shared_ptr<Image>> fromData(std::span<const std::uint8_t> bytes, double scale = 1);
    static std::shared_ptr<Image> fromPixels(const DecodedPixels& pixels, double scale = 1);
    // A picture drawn by code into a transparent canvas of `size` points.
    static std::shared_ptr<Image> draw(Size size, double scale, const std::function<void(GraphicsContext&)>& painter);

    static void setGifDecoder(GifDecoder decoder);
    // Empties the cache of named images (memory warnings).
    static void purgeCache();
    // Drops the cached images nothing else holds, neither the image nor its pixels (the start-up's
    // pictures, once it is over); answers the bytes let go.
    static std::size_t purgeUnusedCached();
    static std::size_t cachedCount();

    Size size() const { return { m_pixelWidth / m_scale, m_pixelHeight / m_scale }; }
    double scale() const { return m_scale; }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    // The resource name it was loaded by; empty for decoded bytes and drawn images.
    const std::string& name() const { return m_name; }

    // Caps in points as the device's stretchable images take them: the left and top caps stay
    // unscaled, the right cap is width - left - 1 and the bottom cap height - top - 1, and the one
    // point between stretches. A zero cap stretches the whole image along that axis.
    std::shared_ptr<Image> stretchable(int leftCapWidth, int topCapHeight) const;
    std::shared_ptr<Image> resizable(EdgeInsets caps) const;
    bool isStretchable() const { return m_stretchable; }
    const EdgeInsets& capInsets() const { return m_caps; }
    int leftCapWidth() const { return static_cast<int>(m_caps.left); }
    int topCapHeight() const { return static_cast<int>(m_caps.top); }

    Result<std::vector<std::uint8_t>> pngData() const;
    // Opacity (0..1) of the pixel under a point of the image; 0 outside it.
    double alphaAt(Point p) const;

    // The pixels (ARGB32, premultiplied), for the drawing code.
    cairo_surface_t* surface() const { return m_surface; }

private:
    Image(cairo_surface_t* surface, double scale);
    static std::shared_ptr<Image> load(std::string_view name);
    // Where a named picture is found and at which scale.
    static std::optional<std::pair<std::filesystem::path, double>> locate(std::string_view name);
    static std::shared_ptr<Image> decodeNamed(const std::filesystem::path& path, double scale, std::string_view name);

    cairo_surface_t* m_surface = nullptr; // one reference owned
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    double m_scale = 1;
    std::string m_name;
    bool m_stretchable = false;
    EdgeInsets m_caps;
};

} // namespace tessaly
