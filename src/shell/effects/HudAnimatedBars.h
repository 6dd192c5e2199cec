#pragma once

#include "foundation/RunLoop.h"
#include "ui/Control.h"

#include <memory>

namespace tessaly {

class ImageView;

// A heads-up fill bar: a stretchable base picture with a fill whose width shows a percentage.
// Kinds: 1 bonus (a 5-second countdown after each combo), 2 score (base only), 3 energy,
// 4 experience, 5 reputation (with a shimmer under the fill).
class HudAnimatedBars : public Control {
public:
    enum Kind { kBonus = 1, kScore = 2, kEnergy = 3, kExperience = 4, kReputation = 5 };
    static constexpr double kBonusInterval = 0.05;
    static constexpr double kShimmerDuration = 0.6;

    using Control::Control;
    ~HudAnimatedBars() override;

    // Builds the bar of that kind once; any other kind builds nothing.
    void initializeWithType(int kind);
    // Fill width = percent of the inner width; not clamped. Ignored without a fill.
    void percentFill(int percent);
    // The reputation shimmer's width, by the same rule.
    void percentAnimatedFill(int percent);
    // Starts (or restarts) the bonus countdown from 100.
    void resetBonusBar();
    void resetFill();

    int currentBonusFill = 0;
    int x_offset = 0;
    std::shared_ptr<ImageView> fillImage;
    std::shared_ptr<ImageView> animatedImage;

    int kind() const { return m_kind; }
    bool isCountingDown() const { return m_timer && m_timer->isValid(); }

    std::string className() const override { return "HudAnimatedBars"; }

private:
    void animateBonus();
    Rect fillFrame(int percent) const;

    int m_kind = 0;
    TimerRef m_timer;
};

} // namespace tessaly
