/*
 * Plays a floating text once. The caller fills in strings, colours and pictures, then
 * startAnimation makes a view for each line with text, and layoutContent places the views and
 * schedules their animations on one shared start time. When the closing fade stops, the effect
 * leaves its parent. Call startAnimation a single time, since it appends to m_lines without
 * clearing it, and keep the effect in a shared_ptr, which the closing callback relies on.
 */
#include "shell/effects/AwardEffect.h"

#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "shell/effects/UILabelStroke.h"
#include "ui/Animation.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"

#include <algorithm>

namespace tessaly {

AwardEffect::AwardEffect(Point point)
    : View(Rect { point.x, point.y, 0, 0 })
    , m_point(point)
{
    setBackgroundColor(Color::clear());
    // Lets touches pass to whatever lies under the text.
    setUserInteractionEnabled(false);
}

Color AwardEffect::colorForInfoType(int type)
{
    switch (type) {
    case 0: return Color::rgba(0, 0.471, 0.596);
    case 1: return Color::rgba(0.278, 0.129, 0.008);
    case 2: return Color::rgba(0.078, 0.42, 0);
    default: return Color::black();
    }
}

std::string AwardEffect::iconNameForType(int type)
{
    switch (type) {
    case 1: return kSilverIcon;
    case 2: return kGoldIcon;
    case 3: return kEnergyIcon;
    case 4: return kXpIcon;
    case 5: return kReputationIcon;
    default: return {};
    }
}

void AwardEffect::setTopIconType(int type)
{
    const std::string name = iconNameForType(type);
    // A kind without an icon also clears a picture set earlier.
    topImage = name.empty() ? nullptr : Image::namedUncached(name);
}

std::shared_ptr<Image> AwardEffect::pictureIf(bool on, const char* name)
{
    return on ? Image::namedUncached(name) : nullptr;
}

void AwardEffect::startAnimation()
{
    struct Line {
        const std::string* text;
        const Color* color;
        const std::shared_ptr<Image>* image;
    };
    const Line lines[] = { { &topString, &topColor, &topImage }, { &middleString, &middleColor, &middleImage },
        { &bottomString, &bottomColor, &bottomImage } };
    // Gaps are reported but do not stop the show: with only bottomString set, one warning is
    // logged and that text becomes the first line.
    if (!middleString.empty() && topString.empty())
        m_warnings.emplace_back(kMiddleWithoutTop);
    if (!bottomString.empty() && (topString.empty() || middleString.empty()))
        m_warnings.emplace_back(kBottomWithoutMiddle);
    for (const std::string& warning : m_warnings)
        TRACE_LINE(kTraceWarn, "{}", warning);
    for (const Line& line : lines) {
        if (line.text->empty())
            continue;
        m_lines.push_back(*line.image ? createAnimationLabel(*line.text, *line.color, *line.image)
                                      : createAnimationLabel(*line.text, *line.color));
    }
    layoutContent();
}

namespace {

std::shared_ptr<UILabelStroke> makeLineLabel(const std::string& text, const Color& strokeColor)
{
    auto label = std::make_shared<UILabelStroke>();
    label->setText(text);
    const double size = ProgramSettings::isPadDevice() ? AwardEffect::kPadFontSize : AwardEffect::kPhoneFontSize;
    label->setFont(Font(ViewManager::kGameFont, size));
    label->setTextColor(Color::whiteColor());
    label->setShadowColor(strokeColor);
    // A deeper drop than a label's default, so the white text reads over pale ground too.
    label->setShadowOffset({ 2, 2 });
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    label->sizeToFit();
    Rect frame = label->frame();
    // Added after sizeToFit, which would otherwise replace the height again.
    frame.size.height += 3;
    label->setFrame(frame);
    return label;
}

} // namespace

std::shared_ptr<View> AwardEffect::createAnimationLabel(const std::string& text, const Color& strokeColor)
{
    auto label = makeLineLabel(text, strokeColor);
    label->setAlpha(0);
    addSubview(label);
    return label;
}

std::shared_ptr<View> AwardEffect::createAnimationLabel(
    const std::string& text, const Color& strokeColor, const std::shared_ptr<Image>& image)
{
    auto label = makeLineLabel(text, strokeColor);
    // The label starts as wide as its container; when layoutContent widens the container, the two
    // flexible margins share the extra room and keep the label centred.
    label->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    label->setTag(kLabelTag);
    auto container = std::make_shared<View>(label->frame());
    container->setAlpha(0);
    container->setAutoresizesSubviews(true);
    container->setBackgroundColor(Color::clear());
    container->setUserInteractionEnabled(false);
    // The container has taken over the label's frame, so the label moves to the container's own
    // origin.
    label->setFrame({ 0, 0, label->frame().size.width, label->frame().size.height });
    container->addSubview(label);
    auto icon = std::make_shared<ImageView>(image);
    // A picture of 20 by 20 is shown at 20 by 20 on a pad and at 40 by 40 elsewhere.
    const double factor = ProgramSettings::isPadDevice() ? 1 : 2;
    icon->setFrame({ 0, 0, image->size().width * factor, image->size().height * factor });
    icon->setTag(kIconTag);
    container->addSubview(icon);
    addSubview(container);
    return container;
}

void AwardEffect::layoutContent()
{
    double height = 0, width = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        View& line = *m_lines[i];
        Rect frame = line.frame();
        frame.origin.y = double(i) * frame.size.height;
        line.setFrame(frame);
        height = std::max(height, frame.origin.y + frame.size.height);
        width = std::max(width, frame.size.width);
    }
    // A second pass, because the widest line is known only after the first.
    for (const auto& line : m_lines) {
        Rect frame = line->frame();
        frame.origin.x = 0;
        frame.size.width = width;
        line->setFrame(frame);
        View* label = nullptr;
        View* icon = nullptr;
        for (const auto& sub : line->subviews()) {
            // Only a line with a picture has these tagged children; a plain label leaves both
            // pointers null and is done.
            if (sub->tag() == kLabelTag)
                label = sub.get();
            else if (sub->tag() == kIconTag)
                icon = sub.get();
        }
        if (label && icon) {
            const Rect l = label->frame();
            const Size s = icon->frame().size;
            // Uses the label's position after the widening. A label at x 20, 80 wide and 30 high,
            // puts a 40 by 40 icon at x 100 and y 15 - 20 = -5, so a tall icon sticks out evenly
            // above and below.
            icon->setFrame(
                { l.origin.x + l.size.width, (l.origin.y + l.size.height) / 2 - s.height / 2, s.width, s.height });
        }
    }
    // The bottom centre sits on the point: for (200, 300) and a size of 120 by 90 the origin is
    // (140, 210). Icons do not count towards the width.
    setFrame({ m_point.x - width / 2, m_point.y - height, width, height });

    const double now = Layer::currentTime();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        View& line = *m_lines[i];
        auto fadeIn = BasicAnimation::withKeyPath("opacity");
        fadeIn->toValue = 1.0;
        // Line i waits i times 0.7 seconds: three lines start at 0, 0.7 and 1.4, and stay
        // invisible until then because their alpha is 0.
        fadeIn->beginTime = now + kLineStagger * double(i);
        fadeIn->fillMode = FillMode::Forwards;
        // The view's own alpha remains 0, so the finished animation must stay on the layer or the
        // line would vanish again.
        fadeIn->removedOnCompletion = false;
        line.layer().addAnimation(*fadeIn, kFadeInAnimation);
        auto slide = BasicAnimation::withKeyPath("position.y");
        // Each line rises from the effect's bottom edge to its laid-out centre: with a height of
        // 90, from 90 to 15, 45 and 75.
        slide->fromValue = height;
        slide->toValue = line.center().y;
        slide->beginTime = fadeIn->beginTime;
        slide->fillMode = FillMode::Forwards;
        slide->removedOnCompletion = false;
        line.layer().addAnimation(*slide, kSlideUpAnimation);
    }
    auto fadeOut = BasicAnimation::withKeyPath("opacity");
    fadeOut->toValue = 0.0;
    fadeOut->duration = kFadeOutDuration;
    // Starts one stagger after the last line does: at 2.1 seconds for three lines, ending at 3.1.
    fadeOut->beginTime = now + kLineStagger * double(m_lines.size());
    fadeOut->fillMode = FillMode::Forwards;
    fadeOut->removedOnCompletion = false;
    // A weak reference, since the effect owns the layer that holds this callback and a strong one
    // would keep the effect alive through itself.
    std::weak_ptr<View> weakSelf = weak_from_this();
    fadeOut->onStop = [weakSelf](LayerAnimation& animation, bool finished) {
        // The locked pointer also keeps the effect alive until animationDidStop returns, although
        // removal may drop the last other reference.
        if (auto self = std::static_pointer_cast<AwardEffect>(weakSelf.lock()))
            self->animationDidStop(animation, finished);
    };
    layer().addAnimation(*fadeOut, kFadeOutAnimation);
}

// Ignores whether the fade finished, so a fade cut short removes the effect as well.
void AwardEffect::animationDidStop(LayerAnimation&, bool)
{
    // Nothing else holds the effect: its parent lets it go here.
    removeFromSuperview();
}

} // namespace tessaly
