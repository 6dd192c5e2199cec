/*
 * Decodes PNG and GIF bytes, raw pixels or a painter's drawing into images over a
 * reference-counted cairo surface, and finds images by name among the resources. Named lookups go
 * through locate(), which picks file and scale, then decodeNamed(); named() keeps the result in a
 * shared cache, while namedUncached() first takes a picture that prepareUncached() set decoding on
 * another thread. The cache, the prepared pictures and their counter have no lock and are not
 * touched by the decoding threads. Stretchable copies share the pixels of the image they came
 * from, which purgeUnusedCached() takes into account.
 */
#include "ui/Image.h"

#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "ui/GraphicsContext.h"
#include "ui/ResourcePaths.h"
#include "ui/Screen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <map>

namespace tessaly {

namespace {

// The one decoder slot for the process, empty until setGifDecoder() fills it.
Image::GifDecoder& gifDecoder()
{
    static Image::GifDecoder decoder;
    return decoder;
}

std::map<std::string, std::shared_ptr<Image>, std::less<>>& imageCache()
{
    static std::map<std::string, std::shared_ptr<Image>, std::less<>> cache;
    return cache;
}

// Pictures decoding (or decoded) on threads of their own, each waiting to be taken once.
std::map<std::string, std::future<std::shared_ptr<Image>>, std::less<>>& preparedImages()
{
    static std::map<std::string, std::future<std::shared_ptr<Image>>, std::less<>> prepared;
    return prepared;
}

// How many prepared pictures were taken by the lookup they were decoded for.
std::size_t& preparedTaken()
{
    static std::size_t taken = 0;
    return taken;
}

struct ReadState {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length)
{
    auto* state = static_cast<ReadState*>(closure);
    // Compares with what is left instead of adding to the position, which cannot overflow. A
    // partial read counts as an error: with 10 bytes, position 8 and length 4, 4 > 2 fails.
    if (length > state->bytes.size() - state->position)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, state->bytes.data() + state->position, length);
    state->position += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// "name@2x.png" for "name.png".
std::string doubleScaleName(std::string_view name)
{
    auto dot = name.rfind('.');
    auto slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(name) + "@2x";
    return std::string(name.substr(0, dot)) + "@2x" + std::string(name.substr(dot));
}

constexpr int kMaxDimension = 16384;

} // namespace

// Takes over the caller's reference to the surface; the destructor gives it back. A scale of zero
// or less becomes 1, as drawing divides by it.
Image::Image(cairo_surface_t* surface, double scale)
    : m_surface(surface)
    , m_pixelWidth(cairo_image_surface_get_width(surface))
    , m_pixelHeight(cairo_image_surface_get_height(surface))
    , m_scale(scale > 0 ? scale : 1)
{
}

Image::~Image()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

// Decoding threads started by prepareUncached() read this slot without a lock, so install the
// decoder before preparing any picture.
void Image::setGifDecoder(GifDecoder decoder)
{
    gifDecoder() = std::move(decoder);
}

Result<std::shared_ptr<Image>> Image::fromData(std::span<const std::uint8_t> bytes, double scale)
{
    static const std::uint8_t pngMagic[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngMagic, 8) == 0) {
        ReadState state { bytes };
        cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readChunk, &state);
        // cairo reports failure through a surface in an error state, not a null pointer, and that
        // surface has to be destroyed too.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            std::string why = cairo_status_to_string(cairo_surface_status(s));
            cairo_surface_destroy(s);
            return Result<std::shared_ptr<Image>>::failure("PNG could not be decoded: " + why);
        }
        // Everything draws as ARGB32; PNGs without alpha come back as RGB24.
        if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
            int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            // alphaAt() reads the top byte of each pixel, which RGB24 leaves undefined; painting
            // into a new ARGB32 surface sets it to opaque.
            cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(argb);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(s);
            s = argb;
        }
        return std::shared_ptr<Image>(new Image(s, scale));
    }
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0) {
        if (!gifDecoder())
            return Result<std::shared_ptr<Image>>::failure("no GIF decoder installed");
        auto decoded = gifDecoder()(bytes);
        if (!decoded)
            return Result<std::shared_ptr<Image>>::failure(decoded.error());
        const DecodedPixels& px = decoded.value();
        // The decoder is supplied from outside, so its size and buffer must agree exactly before
        // its pixels are used. Widening to size_t before multiplying keeps the product from
        // overflowing an int.
        if (px.width <= 0 || px.height <= 0 || px.width > kMaxDimension || px.height > kMaxDimension
            || px.rgba.size() != static_cast<std::size_t>(px.width) * px.height * 4)
            return Result<std::shared_ptr<Image>>::failure("GIF decoder returned inconsistent pixels");
        return fromPixels(px, scale);
    }
    return Result<std::shared_ptr<Image>>::failure("unknown image format");
}

// Expects four bytes per pixel, red, green, blue, alpha, not premultiplied, in rows without
// padding. Answers null for an empty size, too short a buffer or a surface cairo cannot create;
// extra bytes at the end are ignored.
std::shared_ptr<Image> Image::fromPixels(const DecodedPixels& px, double scale)
{
    if (px.width <= 0 || px.height <= 0 || px.rgba.size() < static_cast<std::size_t>(px.width) * px.height * 4)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < px.height; ++y) {
        const std::uint8_t* in = px.rgba.data() + static_cast<std::size_t>(y) * px.width * 4;
        // Rows of the surface are `stride` bytes apart, which need not equal width * 4.
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < px.width; ++x, in += 4) {
            std::uint32_t a = in[3];
            // cairo wants colours premultiplied by alpha; adding 127 rounds to nearest. Red 200 at
            // alpha 128 gives 25727 / 255 = 100, at alpha 255 it stays 200, and at alpha 0 it
            // becomes 0.
            std::uint32_t r = (in[0] * a + 127) / 255, g = (in[1] * a + 127) / 255, b = (in[2] * a + 127) / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells cairo the pixels were written behind its back, so it keeps no stale copy of them.
    cairo_surface_mark_dirty(s);
    return std::shared_ptr<Image>(new Image(s, scale));
}

Result<std::shared_ptr<Image>> Image::fromFile(const std::filesystem::path& path, double scale)
{
    auto bytes = readFile(path);
    if (!bytes)
        return Result<std::shared_ptr<Image>>::failure(bytes.error());
    return fromData(bytes.value(), scale);
}

std::shared_ptr<Image> Image::draw(Size size, double scale, const std::function<void(GraphicsContext&)>& painter)
{
    int w = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // Lets the painter work in points. The context it gets only borrows `cr`, so it must not keep
    // that context after returning.
    cairo_scale(cr, scale, scale);
    {
        GraphicsContext ctx(cr, size);
        painter(ctx);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return std::shared_ptr<Image>(new Image(s, scale));
}

std::optional<std::pair<std::filesystem::path, double>> Image::locate(std::string_view name)
{
    bool explicitDouble = contains(name, "@2x.");
    std::optional<std::filesystem::path> path;
    double scale = explicitDouble ? 2 : 1;
    if (!explicitDouble && Screen::main().scale() >= 2) {
        path = ResourcePaths::find(doubleScaleName(name));
        if (path)
            scale = 2;
    }
    if (!path)
        path = ResourcePaths::find(name);
    if (!path)
        return std::nullopt;
    return std::pair { *path, scale };
}

std::shared_ptr<Image> Image::decodeNamed(const std::filesystem::path& path, double scale, std::string_view name)
{
    auto image = fromFile(path, scale);
    if (!image)
        return nullptr;
    // Records the name that was asked for, not the file found, which may be the "@2x" one.
    image.value()->m_name = std::string(name);
    return image.value();
}

std::shared_ptr<Image> Image::load(std::string_view name)
{
    auto found = locate(name);
    return found ? decodeNamed(found->first, found->second, name) : nullptr;
}

std::shared_ptr<Image> Image::named(std::string_view name)
{
    auto& cache = imageCache();
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    // Only a success is cached, so a name that failed is searched for again on the next call.
    auto image = load(name);
    if (image)
        cache.emplace(std::string(name), image);
    return image;
}

// Hands out a prepared picture once; the next call for that name decodes the file afresh. If
// decoding is still running, get() waits for it, and it answers null if the decode failed.
std::shared_ptr<Image> Image::namedUncached(std::string_view name)
{
    auto& prepared = preparedImages();
    if (auto it = prepared.find(name); it != prepared.end()) {
        // Moved out before the entry is erased, since destroying a future from std::async would
        // itself wait for the thread.
        auto decoding = std::move(it->second);
        prepared.erase(it);
        ++preparedTaken();
        return decoding.get();
    }
    return load(name);
}

void Image::prepareUncached(std::string_view name)
{
    auto& prepared = preparedImages();
    // A name already waiting is not decoded again, whether its thread has finished or not.
    if (prepared.count(name))
        return;
    // Found here: the resource folders belong to the main thread. Decoding needs nothing of it.
    auto found = locate(name);
    if (!found)
        return;
    prepared.emplace(std::string(name),
        std::async(std::launch::async, [path = found->first, scale = found->second, owned = std::string(name)] {
            return decodeNamed(path, scale, owned);
        }));
}

void Image::discardPrepared()
{
    // Clearing waits for decodes still running, as each future from std::async blocks in its
    // destructor. The count of pictures taken is left alone.
    preparedImages().clear();
}

std::size_t Image::preparedCount()
{
    return preparedImages().size();
}

std::size_t Image::preparedTakenCount()
{
    return preparedTaken();
}

// Drops cached images nobody else holds and answers the bytes of their pixels: stride times
// height, so 100 by 50 pixels at a stride of 400 count as 20000.
std::size_t Image::purgeUnusedCached()
{
    std::size_t bytes = 0;
    std::erase_if(imageCache(), [&](const auto& entry) {
        const auto& image = entry.second;
        // Pixels a stretchable copy still shares stay cached: named() would decode them again.
        if (image.use_count() > 1 || cairo_surface_get_reference_count(image->m_surface) > 1)
            return false;
        bytes += std::size_t(cairo_image_surface_get_stride(image->m_surface)) * std::size_t(image->m_pixelHeight);
        return true;
    });
    return bytes;
}

void Image::purgeCache()
{
    // Images still in use outlive this through their own shared pointers, but named() will then
    // decode a second copy.
    imageCache().clear();
}

std::size_t Image::cachedCount()
{
    return imageCache().size();
}

// Leaves a single point between the caps to stretch: width 21 with a left cap of 10 gives a right
// cap of 21 - 10 - 1 = 10. A cap of zero or less leaves that axis without caps, so all of it
// stretches. The limits keep caps within the image and never negative.
std::shared_ptr<Image> Image::stretchable(int leftCapWidth, int topCapHeight) const
{
    Size s = size();
    EdgeInsets caps;
    if (leftCapWidth > 0) {
        caps.left = std::min<double>(leftCapWidth, s.width);
        caps.right = std::max(0.0, s.width - caps.left - 1);
    }
    if (topCapHeight > 0) {
        caps.top = std::min<double>(topCapHeight, s.height);
        caps.bottom = std::max(0.0, s.height - caps.top - 1);
    }
    return resizable(caps);
}

std::shared_ptr<Image> Image::resizable(EdgeInsets caps) const
{
    // The copy takes its own reference to the same surface, so no pixels are duplicated and either
    // image may go first.
    auto copy = std::shared_ptr<Image>(new Image(cairo_surface_reference(m_surface), m_scale));
    copy->m_name = m_name;
    copy->m_stretchable = true;
    copy->m_caps = caps;
    return copy;
}

// Writes pixels only; the scale is not stored, so reading the bytes back needs it given again.
Result<std::vector<std::uint8_t>> Image::pngData() const
{
    std::vector<std::uint8_t> out;
    cairo_status_t status = cairo_surface_write_to_png_stream(m_surface, writeChunk, &out);
    if (status != CAIRO_STATUS_SUCCESS)
        return Result<std::vector<std::uint8_t>>::failure(cairo_status_to_string(status));
    return out;
}

double Image::alphaAt(Point p) const
{
    double px = std::floor(p.x * m_scale), py = std::floor(p.y * m_scale);
    // Tested before the casts below, and written as a negation so that a NaN coordinate also
    // answers 0. At scale 2, x 1.6 becomes pixel 3.
    if (!(px >= 0 && py >= 0 && px < m_pixelWidth && py < m_pixelHeight))
        return 0;
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    std::uint32_t pixel;
    std::memcpy(&pixel, data + static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px) * 4, 4);
    // Alpha is the top byte of the native-endian pixel, so 128 answers about 0.502.
    return (pixel >> 24) / 255.0;
}

} // namespace tessaly
