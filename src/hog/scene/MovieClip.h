#pragma once

#include "foundation/RunLoop.h"
#include "hog/scene/MovieClipData.h"
#include "ui/ImageView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// One scene node on screen: an image view with its child clips, its level in the tree, the
// playback of its frame-sequence and transformation tracks on the run loop, its item object name
// and its highlight effects. The view's own touch handling is off: taps reach the scene view,
// which asks the clips that take part in the hit test (clipInteractionEnabled).
class MovieClip : public ImageView {
public:
    explicit MovieClip(std::shared_ptr<MovieClipData> data);
    ~MovieClip() override;
    // Clips alive in the process: a scene left behind shows here.
    static std::size_t liveCount();
    static std::shared_ptr<MovieClip> initWithMovieClipData(std::shared_ptr<MovieClipData> data);

    // Starts playback of an animated clip (nothing for others, nor for a clip without a
    // transformation track or with a timer "interval" of 0 or less).
    void play();
    void stop();
    // One playback tick.
    void updateAniamtion();

    void addChild(std::shared_ptr<MovieClip> child);
    std::shared_ptr<MovieClip> getChildAt(int index) const;
    int getNumberOfChilds() const { return static_cast<int>(_childArray.size()); }
    // The item object name, worked out once and cached; empty for a clip without a name.
    const std::string& getObjectName();
    static std::string objectNameFromClipName(const std::string& name);

    void glow();
    std::shared_ptr<Image> CreateImageWithGlow() const;
    void resetOriginalImage();

    // The play modes switch the hit test on for sought items.
    bool isClipInteractionEnabled() const { return m_clipInteractionEnabled; }
    void setClipInteractionEnabled(bool on) { m_clipInteractionEnabled = on; }

    const std::optional<std::string>& _name() const { return m_name; }
    void setName(std::optional<std::string> name) { m_name = std::move(name); }
    const std::shared_ptr<MovieClipData>& _movieClipData() const { return m_movieClipData; }
    int level = 0;

    // Playback state, readable for the scene view and tests.
    bool isAnimated() const { return m_isAnimated; }
    bool isAnimating() const { return m_animating; }
    int currentImageFrame() const { return m_currentImageFrame; }
    int currentSampleCount() const { return m_currentSampleCount; }
    int totalImageFrames() const { return m_totalImageFrames; }
    int totalSamples() const { return m_totalSamples; }
    int currentTranslationTime() const { return m_currentTranslationTime; }
    int currentFramesequenceTime() const { return m_currentFramesequenceTime; }
    float timerInterval() const { return m_timerInterval; }
    const TimerRef& timer() const { return m_timer; }
    bool isGlowing() const { return m_isGlowing; }
    const std::vector<std::shared_ptr<MovieClip>>& children() const { return _childArray; }

    std::string className() const override { return "MovieClip"; }

private:
    void updateFrameSequence();
    void transformMovieClip();

    std::vector<std::shared_ptr<MovieClip>> _childArray;
    bool m_animating = false;
    int m_currentSampleCount = 0;
    int m_totalImageFrames = 0;
    int m_currentImageFrame = 0;
    int m_totalSamples = 0;
    bool m_isAnimated = false;
    TimerRef m_timer;
    int m_currentTranslationTime = 0;
    int m_currentFramesequenceTime = 0;
    float m_timerInterval = 0;
    std::optional<std::string> m_objectName;
    std::shared_ptr<MovieClipData> m_movieClipData;
    std::optional<std::string> m_name;
    bool m_clipInteractionEnabled = false;
    std::shared_ptr<Image> m_backUpImage;
    bool m_isImageReset = false;
    bool m_isGlowing = false;
    int m_currentDefiniteIntervalIndex = 1;
};

} // namespace tessaly
