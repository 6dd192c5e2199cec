/*
 * Centres a panel on the screen, shows a seconds count and closes the panel once a repeating
 * one-second timer has run the count out. initWith starts the timer and raises the scene's
 * isShowingTakeItEasyPopup flag; close lowers it and stops the timer, whether the countdown or a
 * caller asks for it.
 */
#include "hog/play/TakeItEasyPopup.h"

#include "hog/scene/UIHOGScene.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"

#include <cstdlib>

namespace tessaly {

namespace {

constexpr double kTick = 1.0;

void popupSetText(const std::shared_ptr<Label>& label, const std::string& text)
{
    if (label)
        label->setText(text);
}

} // namespace

TakeItEasyPopup::TakeItEasyPopup()
{
    outlet("headerText", headerText);
    outlet("descriptionText", descriptionText);
    outlet("timeToDisappear", timeToDisappear);
}

TakeItEasyPopup::~TakeItEasyPopup()
{
    if (m_countdownTimer)
        m_countdownTimer->invalidate();
}

bool TakeItEasyPopup::initWith(const Args& args)
{
    BasePanel::init();
    // Leaves before the flag and the timer are set, so a failed layout has neither to undo.
    if (!loadLayout(kLayoutName))
        return false;
    auto panel = view();
    const double width = panel->frame().size.width, height = panel->frame().size.height;
    panel->setFrame({ { double(int(ViewManager::screenWidthPoints()) / 2) - width * 0.5,
                          double(int(ViewManager::screenHeightPoints()) / 2) - height * 0.5 },
        { width, height } });
    popupSetText(timeToDisappear, std::to_string(args.seconds));
    timeToDisappearPopup = args.seconds;
    UIHOGScene::sharedInstance()->isShowingTakeItEasyPopup = true;
    ViewManager::setCustomFontAndShadow(*panel);
    // The timer holds the popup weakly, so a pending countdown does not keep it alive.
    std::weak_ptr<TakeItEasyPopup> weak = std::static_pointer_cast<TakeItEasyPopup>(shared_from_this());
    m_countdownTimer = RunLoop::main().scheduleTimer(kTick, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->updateTime();
    });
    // The first step only shows the count: a panel never closes inside its own set-up.
    tick(true);
    ViewManager::setCustomFontAndShadow(*panel);
    popupSetText(headerText, panelText(1, kLayoutName));
    popupSetText(descriptionText, panelText(2, kLayoutName));
    return true;
}

void TakeItEasyPopup::updateTime()
{
    tick(false);
}

// Shows the count, then lowers it: 3 seconds show 3 at set-up, 2 and 1 on the next two timer
// steps, and the third closes. A count of zero or less shows 0 at set-up and closes on the first
// timer step.
void TakeItEasyPopup::tick(bool opening)
{
    if (timeToDisappearPopup <= 0) {
        if (opening) {
            popupSetText(timeToDisappear, "0");
            return;
        }
        if (m_countdownTimer) {
            m_countdownTimer->invalidate();
            m_countdownTimer.reset();
        }
        removeSelf();
        return;
    }
    popupSetText(timeToDisappear, std::to_string(timeToDisappearPopup));
    --timeToDisappearPopup;
}

void TakeItEasyPopup::removeSelf()
{
    close();
}

void TakeItEasyPopup::close()
{
    UIHOGScene::sharedInstance()->isShowingTakeItEasyPopup = false;
    if (m_countdownTimer) {
        m_countdownTimer->invalidate();
        m_countdownTimer.reset();
    }
    // Repeated calls still clear the flag and the timer, but BasePanel::close runs only once.
    if (m_closed)
        return;
    m_closed = true;
    BasePanel::close();
}

} // namespace tessaly
