/*
 * Decides which picture the view shows and where it lands. No timer runs here: currentImage()
 * works out the frame from the run loop's clock and the stored start time each time it is asked,
 * and nextImageChange() tells when asking again will give another answer. Sizing, drawing and the
 * drawsStraight() test go through currentImage(), and placement through placeImage(). The
 * animation images must be set before startAnimating(), which does nothing on an empty list.
 */
#include "ui/ImageView.h"

#include "foundation/RunLoop.h"
#include "ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace tessaly {

ImageView::ImageView()
    : ImageView(Rect {})
{
}

ImageView::ImageView(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

// The delegated constructor reads the size before the body moves the pointer away; a null image
// gives an empty frame.
ImageView::ImageView(std::shared_ptr<Image> image)
    : ImageView(image ? Rect { { 0, 0 }, image->size() } : Rect {})
{
    m_image = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    // Compared by pointer, so setting the same object again costs no redraw.
    if (image == m_image)
        return;
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image)
{
    m_highlightedImage = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool on)
{
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    setNeedsDisplay();
}

void ImageView::setDimmed(bool on)
{
    if (on == m_dimmed)
        return;
    m_dimmed = on;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images)
{
    // Nulls go first, so currentImage() cannot pick one and the default duration counts real
    // pictures only.
    std::erase(images, nullptr);
    m_animationImages = std::move(images);
    setNeedsDisplay();
}

double ImageView::cycleDuration() const
{
    // Zero and negative durations both fall through to 30 pictures a second: 15 images then take
    // half a second.
    if (m_animationDuration > 0)
        return m_animationDuration;
    return static_cast<double>(m_animationImages.size()) / 30.0;
}

void ImageView::startAnimating()
{
    if (m_animationImages.empty())
        return;
    m_animating = true;
    // Calling this while already animating starts again from the first picture.
    m_animationStart = RunLoop::main().time();
    setNeedsDisplay();
}

void ImageView::stopAnimating()
{
    m_animating = false;
    setNeedsDisplay();
}

bool ImageView::isAnimating() const
{
    // The flag stays set after the last pass; the end is found from the clock. Ten images at the
    // default pace with 3 repeats stop counting as animating 1 second after the start.
    if (!m_animating || m_animationImages.empty())
        return false;
    if (m_animationRepeatCount <= 0)
        return true;
    return RunLoop::main().time() - m_animationStart < cycleDuration() * m_animationRepeatCount;
}

std::int64_t ImageView::framesSinceStart(double time) const
{
    const double frame = cycleDuration() / static_cast<double>(m_animationImages.size());
    // Times before the start count as frame 0. With frames of 0.1 s, 0.25 s after the start is
    // frame 2; the count keeps rising across passes.
    return frame > 0 ? static_cast<std::int64_t>(std::floor(std::max(0.0, time - m_animationStart) / frame)) : 0;
}

std::optional<double> ImageView::nextImageChange(double time) const
{
    if (!isAnimating())
        return std::nullopt;
    const auto n = static_cast<std::int64_t>(m_animationImages.size());
    const double frame = cycleDuration() / static_cast<double>(n);
    const bool ends = m_animationRepeatCount > 0;
    if (frame <= 0 || (n < 2 && !ends))
        return std::nullopt;
    // Counted in whole frames from the start, as currentImage() counts them, and a microsecond (the
    // clock's grain) past the boundary so that a look then already sees the new picture.
    const std::int64_t shown = framesSinceStart(time);
    std::int64_t next = shown + 1;
    // A lone image looks the same in each pass, so the only change is the end of the last one.
    if (n < 2)
        next = n * m_animationRepeatCount;
    double at = m_animationStart + static_cast<double>(next) * frame + 1e-6;
    // Rounding can leave the computed moment at or before `time`, or still inside the shown frame,
    // so it steps on by whole frames. Four images over 0.4 s, asked 0.25 s in, show frame 2 and
    // answer 0.300001 s after the start.
    while (at <= time || framesSinceStart(at) == shown)
        at = m_animationStart + static_cast<double>(++next) * frame + 1e-6;
    return at;
}

std::shared_ptr<Image> ImageView::currentImage() const
{
    if (isAnimating()) {
        const auto n = static_cast<std::int64_t>(m_animationImages.size());
        // The modulo wraps later passes: frame 6 of four images is index 2.
        return m_animationImages[static_cast<std::size_t>(framesSinceStart(RunLoop::main().time()) % n)];
    }
    if (m_highlighted && m_highlightedImage)
        return m_highlightedImage;
    return m_image;
}

Size ImageView::sizeThatFits(Size) const
{
    auto img = currentImage();
    return img ? img->size() : Size {};
}

Rect placeImage(Size s, const Rect& b, ContentMode mode)
{
    // An image without area takes the whole bounds, which also keeps the aspect modes from
    // dividing by zero.
    if (s.width <= 0 || s.height <= 0)
        return b;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        double fx = b.width() / s.width, fy = b.height() / s.height;
        // A 100x50 image in 200x200 bounds has factors 2 and 4: fit takes 2 and gives 200x100 at y
        // 50, fill takes 4 and gives 400x200 at x -100, overhanging both sides.
        double f = mode == ContentMode::ScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
        double w = s.width * f, h = s.height * f;
        return { b.midX() - w / 2, b.midY() - h / 2, w, h };
    }
    case ContentMode::Center: return { b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height };
    case ContentMode::Top: return { b.midX() - s.width / 2, b.y(), s.width, s.height };
    case ContentMode::Bottom: return { b.midX() - s.width / 2, b.maxY() - s.height, s.width, s.height };
    case ContentMode::Left: return { b.x(), b.midY() - s.height / 2, s.width, s.height };
    case ContentMode::Right: return { b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height };
    case ContentMode::TopLeft: return { b.x(), b.y(), s.width, s.height };
    case ContentMode::TopRight: return { b.maxX() - s.width, b.y(), s.width, s.height };
    case ContentMode::BottomLeft: return { b.x(), b.maxY() - s.height, s.width, s.height };
    case ContentMode::BottomRight: return { b.maxX() - s.width, b.maxY() - s.height, s.width, s.height };
    }
    return b;
}

bool ImageView::drawsStraight() const
{
    auto img = currentImage();
    if (!img || m_dimmed || img->isStretchable())
        return false;
    const Rect where = placeImage(img->size(), bounds(), contentMode());
    // A 31-point-wide image centred in 40 points starts at 4.5, so it fails here and goes through
    // the cache.
    return where.size == img->size() && where.x() == std::floor(where.x()) && where.y() == std::floor(where.y());
}

void ImageView::draw(GraphicsContext& ctx, const Rect& rect)
{
    auto img = currentImage();
    if (!img)
        return;
    // Stretchable art ignores the content mode and fills the rect, its caps taking up the
    // difference.
    Rect where = img->isStretchable() ? rect : placeImage(img->size(), rect, contentMode());
    ctx.save();
    // Aspect fill and images larger than the rect overhang it; the clip cuts that off.
    ctx.clip(rect);
    ctx.drawImage(*img, where);
    if (m_dimmed) {
        // Source-atop darkens only where something is already painted, so on a surface of its own
        // the picture's transparent parts stay clear.
        ctx.setBlendMode(BlendMode::SourceAtop);
        ctx.setFillColor(Color::rgba(0, 0, 0, 0.35));
        ctx.fillRect(where);
    }
    ctx.restore();
}

} // namespace tessaly
