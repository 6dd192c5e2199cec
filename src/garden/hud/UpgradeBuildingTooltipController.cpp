/*
 * Shows the upgrade help popover. The constructor ties the label outlet, init() loads and places
 * the layout and writes the panel's text, and updateLabelText() can replace that text afterwards.
 */
#include "garden/hud/UpgradeBuildingTooltipController.h"

#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/BasePanel.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/View.h"

namespace tessaly {

UpgradeBuildingTooltipController::UpgradeBuildingTooltipController()
{
    outlet("label", label);
}

bool UpgradeBuildingTooltipController::init()
{
    auto loadedRoot = loadLayoutRoot(kClassName, *this);
    if (!loadedRoot) {
        return false;
    }
    if (!isViewLoaded())
        setView(loadedRoot);
    // The device decides the origin alone; width and height stay as the layout set them.
    const Origin at = origin(ProgramSettings::isPadDevice());
    const Rect frame = view()->frame();
    view()->setFrame({ at.x, at.y, frame.size.width, frame.size.height });
    view()->setBackgroundColor(Color::clear());
    ViewManager::setCustomFont(*view());
    label->setText(BasePanel::panelText(1, kClassName));
    return true;
}

void UpgradeBuildingTooltipController::updateLabelText(const std::string& text)
{
    // Without a label the text is dropped, not kept for later.
    if (label)
        label->setText(text);
}

} // namespace tessaly
