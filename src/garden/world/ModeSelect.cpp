/*
 * Puts a mode bar and two companion views on a garden layer and takes them off again, silently or
 * in answer to a press. The constructor binds the layout's outlets and actions, and loading fills
 * gaps among the companions and hides the bottom HUD, which comes back when the view disappears.
 * Both press handlers drop the companions first, then post the mode reset, and remove the bar
 * themselves only if it is still up.
 */
#include "garden/world/ModeSelect.h"

#include "foundation/NotificationCenter.h"
#include "garden/world/IGardenEditHost.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

ModeSelect::ModeSelect(IGardenEditHost& host)
    : ViewController(kLayoutName)
    , m_host(host)
{
    outlet("homeButtonView", homeButtonView);
    outlet("bgImageView", bgImageView);
    outlet("backButton", backButton);
    outlet("homeButton", homeButton);
    outlet("m_back", m_back);
    outlet("m_home", m_home);
    action("backButtonClicked:", [this](Control&) { backButtonClicked(); });
    action("homeButtonClicked:", [this](Control&) { homeButtonClicked(); });
}

void ModeSelect::viewDidLoad()
{
    // A layout that lacks these outlets gets empty zero-size views, because the methods below use
    // both pointers without a null check.
    if (!homeButtonView)
        homeButtonView = std::make_shared<View>(Rect { 0, 0, 0, 0 });
    if (!bgImageView)
        bgImageView = std::make_shared<View>(Rect { 0, 0, 0, 0 });
    m_host.hideBottomHud();
}

void ModeSelect::viewDidDisappear(bool)
{
    m_host.showBottomHud();
}

void ModeSelect::addToGardenLayer(View& layer)
{
    // The bar's view is fetched first because loading it is what guarantees the two companion
    // views exist.
    auto bar = view();
    const Rect frame = bar->frame();
    bar->setFrame({ 0, kBarY, frame.size.width, frame.size.height });
    m_host.notifications().post(GardenGestures::kHideStatusPopover);
    const Rect bg = bgImageView->frame();
    bgImageView->setFrame({ 0, 750, bg.size.width, bg.size.height });
    const Rect home = homeButtonView->frame();
    // Only the home button's origin depends on the device; its size stays as laid out.
    const Point homeOrigin = m_host.isPad() ? Point { 904, 718 } : Point { 972, 702 };
    homeButtonView->setFrame({ homeOrigin.x, homeOrigin.y, home.size.width, home.size.height });
    bgImageView->setTag(kTag);
    homeButtonView->setTag(kTag);
    layer.addSubview(bgImageView);
    layer.addSubview(homeButtonView);
    m_host.applyGameFont(*bar);
    m_host.applyGameFont(*bgImageView);
    m_host.applyGameFont(*homeButtonView);
    bar->setTag(kTag);
    if (m_back)
        m_back->setText(m_host.panelText(1, kLayoutName));
    if (m_home)
        m_home->setText(m_host.panelText(2, kLayoutName));
    addViewTo(layer, false);
}

void ModeSelect::removeFromGardenLayer()
{
    // Before loading, the companion pointers may still be null, and there is nothing on the layer
    // to remove.
    if (!isViewLoaded())
        return;
    homeButtonView->removeFromSuperview();
    bgImageView->removeFromSuperview();
    if (view()->superview())
        removeViewFromSuperview(false);
}

bool ModeSelect::isShown() const
{
    // The cast is needed to reach the non-const view(); testing isViewLoaded() first keeps a mere
    // query from asking for the view.
    auto* self = const_cast<ModeSelect*>(this);
    return self->isViewLoaded() && self->view()->superview() != nullptr;
}

void ModeSelect::backButtonClicked()
{
    // The reset drops the machine's hold on the bar; it lives until this press is done.
    auto self = shared_from_this();
    m_host.playSound(sounds::kClosePopup);
    homeButtonView->removeFromSuperview();
    bgImageView->removeFromSuperview();
    m_host.notifications().post(names::kDrawBottomDrawer, this);
    m_host.notifications().post(names::kResetModes, this);
    // A listener to the reset may already have taken the bar off, so its superview is checked
    // again after the notices.
    if (isViewLoaded() && view()->superview())
        removeViewFromSuperview(false);
}

void ModeSelect::homeButtonClicked()
{
    // Held for the same reason as in backButtonClicked: the members are still used after the reset
    // notice.
    auto self = shared_from_this();
    m_host.playSound(sounds::kButtonClickYes);
    homeButtonView->removeFromSuperview();
    bgImageView->removeFromSuperview();
    m_host.notifications().post(names::kResetModes, this);
    if (isViewLoaded() && view()->superview())
        removeViewFromSuperview(false);
    m_host.showBottomHud();
    if (!m_host.isPad())
        m_host.zoom(kPhoneHomeZoom);
}

} // namespace tessaly
