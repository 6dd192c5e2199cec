#pragma once

#include "ui/Image.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly {

// Shows an image (or its highlighted variant) placed by the content mode, or plays a list of
// images as a frame animation on the run loop's clock.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    // Sized to the image.
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    // Darkens the picture (a button's pressed look when it has no picture of its own for it).
    void setDimmed(bool on);

    const std::vector<std::shared_ptr<Image>>& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
    // Seconds for one pass over the images; 0: 1/30 s per image.
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    // Passes before the animation stops by itself; 0: forever.
    int animationRepeatCount() const { return m_animationRepeatCount; }
    void setAnimationRepeatCount(int count) { m_animationRepeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // When the running animation started, on the run loop's clock: its pictures change at whole
    // frames (the pass's duration over its images) from then.
    double animationStartTime() const { return m_animationStart; }
    // The first moment after `time` (the run loop's clock) at which currentImage() answers another
    // picture: the next frame's, or the still image once the last pass ends. None while it stands
    // still (not animating, or a single image passed forever).
    std::optional<double> nextImageChange(double time) const;
    // The picture shown now.
    std::shared_ptr<Image> currentImage() const;

    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    bool contentChangesOverTime() const override { return isAnimating(); }
    // While animating: the picture shown (each of the animation's pictures is drawn once).
    const void* contentKey() const override { return isAnimating() ? currentImage().get() : nullptr; }
    // A picture shown at its own size, at a whole point, is painted from the image itself (as a
    // cache of it would be, pixel for pixel); darkened, it needs a surface of its own, and scaled
    // it is resampled once into the cache rather than on every compose.
    bool drawsStraight() const override;

private:
    double cycleDuration() const;
    // Frames shown since the start at `time`, the picture's index being this modulo the images.
    std::int64_t framesSinceStart(double time) const;

    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    bool m_highlighted = false;
    bool m_dimmed = false;
    std::vector<std::shared_ptr<Image>> m_animationImages;
    double m_animationDuration = 0;
    int m_animationRepeatCount = 0;
    bool m_animating = false;
    double m_animationStart = 0;
};

// Where an image of `imageSize` lands in `bounds` under a content mode.
Rect placeImage(Size imageSize, const Rect& bounds, ContentMode mode);

} // namespace tessaly
