#pragma once

#include "ui/View.h"

namespace tessaly {

// A fill bar of the scene's top bar: type 2 the score, type 1 the bonus that runs down after a
// combo. Plain fill until the shell's animated bars are joined in.
class HogHudBar : public View {
public:
    static constexpr int kBonusType = 1;
    static constexpr int kScoreType = 2;

    explicit HogHudBar(const Rect& frame);
    void initializeWithType(int type) { m_type = type; }
    int type() const { return m_type; }
    double percent() const { return m_percent; }
    void setPercent(double percent);
    // Back to full; the run-down to empty is the animated bar's.
    void resetBonusBar();
    int bonusResets() const { return m_bonusResets; }
    void draw(GraphicsContext& ctx, const Rect& rect) override;
    std::string className() const override { return "HogHudBar"; }

private:
    int m_type = kScoreType;
    double m_percent = 0;
    int m_bonusResets = 0;
};

} // namespace tessaly
