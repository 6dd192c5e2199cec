/*
 * Shows one clip of a scene as an image view and, for an animated clip, moves it by a repeating
 * timer. The constructor copies the starting state from the clip data; play() starts the timer,
 * and each tick goes through updateAniamtion() to the picture sequence and then the
 * transformation. Both keep their own clock, advanced by the timer interval and wrapped at their
 * track's length. Apart from that, a clip holds child clips, derives the object name that items
 * are matched by, and can pulse or render itself with a red halo.
 */
#include "hog/scene/MovieClip.h"

#include "server/Logger/TraceLog.h"
#include "ui/GraphicsContext.h"

#include <atomic>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace tessaly {

namespace {

constexpr double kGlowDuration = 0.4;
constexpr double kGlowGrow = 1.5;
// The reciprocal of kGlowGrow: 1.5 times 0.6666667 is 1 to within rounding, so growing and
// shrinking cancel out. Change the two together, or each glow leaves the clip at a different size.
constexpr double kGlowShrink = 0.6666667;
constexpr std::string_view kInstancePrefix = "instance";
constexpr std::string_view kAnimatedClipPrefix = "anim_";
constexpr std::string_view kInstanceSuffix = "_instance";

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Raised in the constructor and lowered in the destructor, so it counts existing clips whether or
// not they are on screen.
std::atomic<std::size_t> s_liveClips = 0;

} // namespace

std::size_t MovieClip::liveCount()
{
    return s_liveClips;
}

MovieClip::~MovieClip()
{
    --s_liveClips;
}

// The data must not be null, as it is read at once. The clip shares ownership of it and goes on
// reading its tracks while playing.
MovieClip::MovieClip(std::shared_ptr<MovieClipData> data)
    : m_movieClipData(std::move(data))
{
    ++s_liveClips;
    const MovieClipData& d = *m_movieClipData;
    setFrame({ d.position.x + d.offset.x, d.position.y + d.offset.y, d.width, d.height });
    setImage(d.image);
    setUserInteractionEnabled(false);
    m_name = d.name;
    m_isAnimated = d.isAnimation;
    if (m_isAnimated) {
        m_currentSampleCount = 0;
        m_totalSamples = d.transformationTrack && d.transformationTrack->sampleArray
            ? static_cast<int>(d.transformationTrack->sampleArray->size())
            : 0;
        if (d.frameSequenceTrack)
            m_totalImageFrames = d.imageFrameLength;
    }
    // Set after the frame, which is given for the unrotated clip. In an animated clip the first
    // transform applied by transformMovieClip() replaces this rotation.
    if (d.initialRotation != 0)
        setTransform(AffineTransform::rotation(radians(d.initialRotation)));
}

std::shared_ptr<MovieClip> MovieClip::initWithMovieClipData(std::shared_ptr<MovieClipData> data)
{
    return std::make_shared<MovieClip>(std::move(data));
}

// Starts or restarts the timer. The clocks and counters are not reset, so a clip played again
// after stop() carries on from where it was.
void MovieClip::play()
{
    if (!m_isAnimated)
        return;
    const auto& track = m_movieClipData->transformationTrack;
    // The timer's period comes from the transformation track; without one there is no clock.
    if (!track || track->interval <= 0 || track->interval > AnimationTrack::kLongestTime) {
        TRACE_LINE(
            kTraceErr, "clip '{}' is animated but has no usable timer interval; not played", m_name.value_or(""));
        return;
    }
    // The earlier timer has to go first, or two would tick and the clip would run at double speed.
    if (m_timer)
        m_timer->invalidate();
    m_animating = true;
    m_timerInterval = static_cast<float>(track->interval);
    auto self = std::static_pointer_cast<MovieClip>(shared_from_this());
    // The track's interval is in milliseconds and the timer takes seconds, so 40 becomes 0.04. The
    // callback owns the clip, which therefore lives at least as long as the callback does; stop()
    // is what ends the timer.
    m_timer
        = RunLoop::main().scheduleTimer(track->interval / 1000.0, true, [self](Timer&) { self->updateAniamtion(); });
}

void MovieClip::stop()
{
    m_animating = false;
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

void MovieClip::updateAniamtion()
{
    // A tick that still arrives after stop() changes nothing.
    if (!m_isAnimated || !m_animating)
        return;
    updateFrameSequence();
    transformMovieClip();
}

void MovieClip::updateFrameSequence()
{
    const auto& track = m_movieClipData->frameSequenceTrack;
    // A zero length would also make the modulo below divide by zero.
    if (!track || track->length == 0)
        return;
    m_currentFramesequenceTime = (m_currentFramesequenceTime + static_cast<int>(m_timerInterval)) % track->length;
    if (track->definiteInterval && !track->definiteInterval->empty()) {
        const std::size_t count = track->definiteInterval->size();
        const std::size_t index = static_cast<std::size_t>(m_currentDefiniteIntervalIndex) % count;
        // The times are compared for equality, so a picture changes only when the stepped clock
        // lands exactly on its time. With 40 ms ticks a time of 120 is met at the third tick from
        // 0, while 100 is passed over in that round.
        if (track->definiteTime(index) != m_currentFramesequenceTime)
            return;
        if (m_currentImageFrame + 1 < m_totalImageFrames) {
            ++m_currentImageFrame;
            m_currentDefiniteIntervalIndex = index + 1 >= count ? 0 : static_cast<int>(index + 1);
        } else {
            // Keeps time n paired with picture n. With three times and three pictures, time 1
            // brings picture 1, time 2 brings picture 2 and moves the index to 0, and time 0
            // brings picture 0 back and moves the index to 1.
            m_currentImageFrame = 0;
            m_currentDefiniteIntervalIndex = 1;
        }
    } else {
        // With 40 ms ticks and an interval of 80, the picture changes at every second tick. The
        // zero test must stay first, as it guards the modulo.
        if (track->interval == 0 || m_currentFramesequenceTime % track->interval != 0)
            return;
        ++m_currentImageFrame;
        if (m_currentImageFrame + 1 >= m_totalImageFrames)
            m_currentImageFrame = 0;
    }
    // When the data has no picture for this frame, the one on display stays.
    if (auto picture = m_movieClipData->framePicture(m_currentImageFrame))
        setImage(std::move(picture));
}

void MovieClip::transformMovieClip()
{
    const auto& track = m_movieClipData->transformationTrack;
    if (!track || track->length == 0)
        return;
    ++m_currentSampleCount;
    if (m_currentSampleCount + 1 >= m_totalSamples)
        m_currentSampleCount = 0;
    m_currentTranslationTime = (m_currentTranslationTime + static_cast<int>(m_timerInterval)) % track->length;
    // Up to and including the start time the transform is left alone, in each round of the track
    // and not just the first. The sample counter above has already moved on, so samples are used
    // up during the wait.
    if (!(track->startTime < m_currentTranslationTime))
        return;
    Sample sample;
    if (track->sampleArray && m_currentSampleCount < static_cast<int>(track->sampleArray->size()))
        sample = (*track->sampleArray)[static_cast<std::size_t>(m_currentSampleCount)];
    const AffineTransform rotation = AffineTransform::rotation(radians(sample.rotation));
    const AffineTransform translation = AffineTransform::translation(sample.position.x, sample.position.y);
    // Each sample replaces the whole transform instead of adding to the last one, so its position
    // and rotation count from the clip's untransformed place. With neither flag set, the rotation
    // is still applied.
    if (track->isPositionEnabled && track->isRotationEnabled)
        setTransform(AffineTransform::concat(rotation, translation));
    else if (track->isPositionEnabled)
        setTransform(translation);
    else
        setTransform(rotation);
}

void MovieClip::addChild(std::shared_ptr<MovieClip> child)
{
    if (!child)
        return;
    // Copied into the list before the pointer is moved into addSubview(); the other way round the
    // list would get a null.
    _childArray.push_back(child);
    addSubview(std::move(child));
}

std::shared_ptr<MovieClip> MovieClip::getChildAt(int index) const
{
    if (index < 0 || index >= getNumberOfChilds())
        return nullptr;
    return _childArray[static_cast<std::size_t>(index)];
}

// Strips in a fixed order, since "anim_" can only be seen once the instance prefix is gone:
// "instance12_anim_lamp_instance3" becomes "anim_lamp_instance3", then "lamp_instance3", then
// "lamp". A name such as "instance5", with no underscore, stays whole.
std::string MovieClip::objectNameFromClipName(const std::string& clipName)
{
    std::string name = clipName;
    if (name.starts_with(kInstancePrefix)) {
        if (const std::size_t underscore = name.find('_'); underscore != std::string::npos)
            name.erase(0, underscore + 1);
    }
    if (name.starts_with(kAnimatedClipPrefix))
        name.erase(0, kAnimatedClipPrefix.size());
    if (const std::size_t cut = name.find(kInstanceSuffix); cut != std::string::npos)
        name.erase(cut);
    return name;
}

const std::string& MovieClip::getObjectName()
{
    if (!m_objectName) {
        // Worked out at the first call and kept, so the warning appears once per clip and a later
        // change of m_name has no effect.
        m_objectName = objectNameFromClipName(m_name.value_or(""));
        if (m_objectName->empty())
            TRACE_LINE(kTraceWarn, "clip '{}' has no object name; it matches no item", m_name.value_or(""));
    }
    return *m_objectName;
}

void MovieClip::glow()
{
    if (m_isAnimated || m_isGlowing)
        return;
    m_isGlowing = true;
    View::animate(kGlowDuration, [this] { setTransform(transform().scaled(kGlowGrow, kGlowGrow)); });
    View::animate(kGlowDuration, [this] { setTransform(transform().scaled(kGlowShrink, kGlowShrink)); });
    m_isGlowing = false;
}

std::shared_ptr<Image> MovieClip::CreateImageWithGlow() const
{
    // The clip's own size: the frame grows and shrinks with a running pulse.
    const Size size = bounds().size;
    const std::shared_ptr<Image> current = image();
    return Image::draw(size, 1, [&](GraphicsContext& ctx) {
        // Without a picture or a size, nothing is drawn into the result.
        if (!current || size.width <= 0 || size.height <= 0)
            return;
        // A red halo: the picture's shape stamped in red around its place, fading outwards.
        cairo_t* cr = ctx.cairo();
        const double sx = size.width / current->size().width;
        const double sy = size.height / current->size().height;
        // Works from the outside in: ring 6 is stamped 12 units out at alpha 0.12 and ring 1 is 2
        // units out at 0.72, each in eight directions 45 degrees apart.
        for (int ring = 6; ring >= 1; --ring) {
            const double reach = ring * 2.0;
            const double alpha = 0.12 * (7 - ring);
            for (int step = 0; step < 8; ++step) {
                const double angle = step * std::numbers::pi / 4;
                cairo_save(cr);
                // Translating before scaling keeps the reach in the clip's own units, whatever the
                // size of the picture.
                cairo_translate(cr, reach * std::cos(angle), reach * std::sin(angle));
                cairo_scale(cr, sx / current->scale(), sy / current->scale());
                cairo_set_source_rgba(cr, 1, 0, 0, alpha);
                cairo_mask_surface(cr, current->surface(), 0, 0);
                cairo_restore(cr);
            }
        }
        // Drawn last so that the picture lies over the red stamps.
        ctx.drawImage(*current, { 0, 0, size.width, size.height });
    });
}

void MovieClip::resetOriginalImage()
{
    if (!m_isImageReset)
        return;
    setImage(m_backUpImage);
    m_isImageReset = false;
}

} // namespace tessaly
