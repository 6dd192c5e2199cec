#include "shell/effects/HudAnimatedBars.h"

#include "server/modelInterface/ProgramSettings.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace tessaly {

namespace {

struct BarLook {
    int kind;
    int xOffset;
    const char* base;
    int baseLeftCap, baseTopCap;
    const char* padFill; // null: no fill
    const char* phoneFill;
    int fillLeftCap;
};

constexpr BarLook kLooks[] = {
    { HudAnimatedBars::kBonus, 12, "bonus_base.png", 30, 15, "bonus_fill.png", "_bonus_fill.png", 8 },
    { HudAnimatedBars::kScore, 12, "score_base.png", 30, 15, nullptr, nullptr, 0 },
    { HudAnimatedBars::kEnergy, 14, "energy_base.png", 30, 0, "energy_fill.png", "energy_fill.png", 12 },
    { HudAnimatedBars::kExperience, 16, "xp_base.png", 30, 0, "xp_fill.png", "_xp_fill.png", 12 },
    { HudAnimatedBars::kReputation, 16, "rep_base.png", 30, 0, "rep_fill.png", "_rep_fill.png", 12 },
};
constexpr const char* kShimmerPictures[] = { "rep_fullfill2a.png", "rep_fullfill2b.png" };

std::shared_ptr<Image> stretched(const char* name, int leftCap, int topCap)
{
    auto image = Image::namedUncached(name);
    return image ? image->stretchable(leftCap, topCap) : nullptr;
}

} // namespace

HudAnimatedBars::~HudAnimatedBars()
{
    if (m_timer)
        m_timer->invalidate();
}

void HudAnimatedBars::initializeWithType(int kind)
{
    setBackgroundColor(Color::clear());
    const BarLook* look = nullptr;
    for (const BarLook& candidate : kLooks)
        if (candidate.kind == kind)
            look = &candidate;
    if (!look)
        return;
    m_kind = kind;
    x_offset = look->xOffset;
    if (kind == kBonus)
        currentBonusFill = 100;
    const Size size = bounds().size;
    auto base = std::make_shared<ImageView>(Rect { 0, 0, size.width, size.height });
    base->setImage(stretched(look->base, look->baseLeftCap, look->baseTopCap));
    addSubview(base);
    if (kind == kReputation) {
        animatedImage = std::make_shared<ImageView>(Rect { double(x_offset), 0, size.width * 0.5, size.height });
        std::vector<std::shared_ptr<Image>> frames;
        for (const char* name : kShimmerPictures)
            if (auto image = Image::namedUncached(name))
                frames.push_back(std::move(image));
        animatedImage->setAnimationImages(std::move(frames));
        animatedImage->setAnimationDuration(kShimmerDuration);
        animatedImage->setAnimationRepeatCount(0);
        animatedImage->startAnimating();
        addSubview(animatedImage);
    }
    if (look->padFill) {
        const char* name = ProgramSettings::isPadDevice() ? look->padFill : look->phoneFill;
        fillImage = std::make_shared<ImageView>(Rect { double(x_offset), 0, 0, 0 });
        fillImage->setImage(stretched(name, look->fillLeftCap, 0));
        addSubview(fillImage);
    }
}

Rect HudAnimatedBars::fillFrame(int percent) const
{
    const Size size = bounds().size;
    return { double(x_offset), 0, double(percent) * (size.width - 2.0 * x_offset) / 100.0, size.height };
}

void HudAnimatedBars::percentFill(int percent)
{
    if (fillImage)
        fillImage->setFrame(fillFrame(percent));
}

void HudAnimatedBars::percentAnimatedFill(int percent)
{
    if (animatedImage)
        animatedImage->setFrame(fillFrame(percent));
}

void HudAnimatedBars::resetFill()
{
    if (fillImage)
        fillImage->setFrame({ double(x_offset), 0, 0, bounds().size.height });
}

void HudAnimatedBars::resetBonusBar()
{
    currentBonusFill = 100;
    if (fillImage)
        fillImage->setHidden(false);
    percentFill(currentBonusFill);
    if (m_timer)
        m_timer->invalidate();
    // The bar invalidates the timer when it goes, so the timer never outlives it.
    m_timer = RunLoop::main().scheduleTimer(kBonusInterval, true, [this](Timer&) { animateBonus(); });
}

void HudAnimatedBars::animateBonus()
{
    --currentBonusFill;
    percentFill(currentBonusFill);
    if (currentBonusFill <= 1) {
        if (m_timer)
            m_timer->invalidate();
        m_timer.reset();
        if (fillImage)
            fillImage->setHidden(true);
    }
}

} // namespace tessaly
