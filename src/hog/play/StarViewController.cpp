/*
 * Sizes a star view by percent and draws its ring as an arc image, either full at once or growing
 * by one percent per timer step. The setup call leaves totalFill as the goal, currentFill as the
 * progress and scale for the stroke width. A partial ring is not drawn until startAnimating runs,
 * which then steps animRingFill from a repeating timer.
 */
#include "hog/play/StarViewController.h"

#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Path.h"

#include <numbers>

namespace tessaly {

StarViewController::StarViewController()
    : ViewController(kLayoutName)
{
    outlet("starView", starView);
    outlet("backGroundView", backGroundView);
    outlet("ringView", ringView);
}

StarViewController::~StarViewController()
{
    stopTimer();
}

std::shared_ptr<StarViewController> StarViewController::initViewWith(int fill, int scale)
{
    auto star = std::make_shared<StarViewController>();
    auto view = star->view();
    if (!view)
        return star;
    Rect frame = view->frame();
    frame.size = { frame.size.width * scale / 100.0, frame.size.height * scale / 100.0 };
    view->setFrame(frame);
    star->scale = scale;
    const bool lit = fill >= 1;
    for (const auto& shown : { star->starView, star->ringView })
        if (shown)
            shown->setHidden(!lit);
    if (lit && star->backGroundView)
        star->backGroundView->setHidden(true);
    if (fill >= 100) {
        star->currentFill = 100;
        star->fillArc(100);
    } else {
        star->currentFill = 0;
    }
    star->totalFill = fill;
    return star;
}

void StarViewController::stopTimer()
{
    if (fillTimer)
        fillTimer->invalidate();
    fillTimer.reset();
}

// The old timer goes first so that two never step the same count. currentFill is kept, so a
// repeated call goes on from there.
void StarViewController::startAnimating()
{
    stopTimer();
    if (totalFill < 1 || totalFill >= 100)
        return;
    std::weak_ptr<StarViewController> weak = std::static_pointer_cast<StarViewController>(shared_from_this());
    fillTimer = RunLoop::main().scheduleTimer(kStepSeconds, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->animRingFill();
    });
}

void StarViewController::animRingFill()
{
    ++currentFill;
    // With totalFill 30, steps 1 to 30 grow the arc; the 31st clamps back to 30 and stops the
    // timer.
    if (currentFill > totalFill) {
        currentFill = totalFill;
        stopTimer();
    }
    fillArc(currentFill);
}

std::shared_ptr<Image> StarViewController::ringImage(Size size, int percent, int scale)
{
    return Image::draw(size, 1, [&](GraphicsContext& ctx) {
        const double w = size.width;
        const double start = std::numbers::pi;
        Path arc;
        arc.moveTo({ w / 2 - 0.38 * w, size.height / 2 });
        // Each percent sweeps 3.6 degrees from the leftmost point, so 25 gives 90. moveTo uses the
        // same 0.38 w radius, so no stray line leads into the arc.
        arc.addArc({ w / 2, size.height / 2 }, 0.38 * w, start, start + percent * 3.6 * std::numbers::pi / 180, true);
        ctx.setStrokeColor(Color::rgba(1.0, 0.8, 0.2, 0.8));
        ctx.setLineWidth(scale * 8 / 100.0);
        ctx.strokePath(arc);
    });
}

void StarViewController::fillArc(int percent)
{
    if (!ringView)
        return;
    ringView->setImage(ringImage(ringView->frame().size, percent, scale));
}

} // namespace tessaly
