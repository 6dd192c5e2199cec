#pragma once

#include "ui/Color.h"
#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Image;
class LayerAnimation;

// A short floating text where something was gained or spent: up to three outlined lines (top,
// middle, bottom), each with an optional icon to its right, centred above a screen point. The
// lines fade in and slide up one after another, then the whole effect fades out and removes
// itself from its parent. It holds no timer: its layer animations run on the run loop's clock.
class AwardEffect : public View {
public:
    static constexpr const char* kFadeInAnimation = "fadeInAnimation";
    static constexpr const char* kSlideUpAnimation = "slideUpAnimation";
    static constexpr const char* kFadeOutAnimation = "fadeOutAnimation";
    static constexpr const char* kSilverIcon = "icon_silver.png";
    static constexpr const char* kGoldIcon = "icon_gold.png";
    static constexpr const char* kEnergyIcon = "energybolt.png";
    static constexpr const char* kXpIcon = "icon_XP.png";
    static constexpr const char* kReputationIcon = "icon_rep.png";
    static constexpr const char* kCoinsPicture = "coins.png";
    static constexpr const char* kMiddleWithoutTop = "Using AwardEffect.middleString without setting topString";
    static constexpr const char* kBottomWithoutMiddle = "Using AwardEffect.bottomString without setting middleString";
    static constexpr int kLabelTag = 44;
    static constexpr int kIconTag = 45;
    static constexpr double kPadFontSize = 24;
    static constexpr double kPhoneFontSize = 40;
    static constexpr double kLineStagger = 0.7;
    static constexpr double kFadeOutDuration = 1.0;

    explicit AwardEffect(Point point);
    static std::shared_ptr<AwardEffect> initWithPoint(Point point) { return std::make_shared<AwardEffect>(point); }

    std::string topString, middleString, bottomString;
    Color topColor = Color::black(), middleColor = Color::black(), bottomColor = Color::black();
    std::shared_ptr<Image> topImage, middleImage, bottomImage;

    // Shadow colour by kind: 0 blue, 1 brown, 2 green, anything else black.
    static Color colorForInfoType(int type);
    // The icon picture by kind (1 silver, 2 gold, 3 energy, 4 experience, 5 reputation); empty
    // for any other.
    static std::string iconNameForType(int type);

    void setTopInfoType(int type) { topColor = colorForInfoType(type); }
    void setMiddleInfoType(int type) { middleColor = colorForInfoType(type); }
    void setBottomInfoType(int type) { bottomColor = colorForInfoType(type); }
    void setTopIconType(int type);
    void setTopShowCoinImage(bool on) { topImage = pictureIf(on, kCoinsPicture); }
    void setMiddleShowCoinImage(bool on) { middleImage = pictureIf(on, kCoinsPicture); }
    void setBottomShowCoinImage(bool on) { bottomImage = pictureIf(on, kCoinsPicture); }
    void setTopShowGoldImage(bool on) { topImage = pictureIf(on, kGoldIcon); }
    void setMiddleShowGoldImage(bool on) { middleImage = pictureIf(on, kGoldIcon); }
    void setBottomShowGoldImage(bool on) { bottomImage = pictureIf(on, kGoldIcon); }

    // Builds the lines that have text and runs the whole show.
    void startAnimation();

    Point point() const { return m_point; }
    // The line views in order, after startAnimation.
    const std::vector<std::shared_ptr<View>>& lineViews() const { return m_lines; }
    // Rule breaks seen by startAnimation (lines filled out of order).
    const std::vector<std::string>& warnings() const { return m_warnings; }

    std::string className() const override { return "AwardEffect"; }

private:
    static std::shared_ptr<Image> pictureIf(bool on, const char* name);
    std::shared_ptr<View> createAnimationLabel(const std::string& text, const Color& strokeColor);
    std::shared_ptr<View> createAnimationLabel(
        const std::string& text, const Color& strokeColor, const std::shared_ptr<Image>& image);
    void layoutContent();
    void animationDidStop(LayerAnimation& animation, bool finished);

    Point m_point;
    std::vector<std::shared_ptr<View>> m_lines;
    std::vector<std::string> m_warnings;
};

} // namespace tessaly
