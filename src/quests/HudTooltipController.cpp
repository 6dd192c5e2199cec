/*
 * Builds a tooltip's view from a named layout, or an empty one when loading fails, then places and
 * styles it. The main text is stored even without a label, so a subclass can apply it once its
 * view has loaded.
 */
#include "quests/HudTooltipController.h"

#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include "foundation/ConsoleLog.h"

namespace tessaly {

HudTooltipController::HudTooltipController(std::string layoutName)
    : ViewController(std::move(layoutName))
{
}

void HudTooltipController::loadTooltip(const std::string& layoutName, Rect frame, bool keepLayoutSize)
{
    auto loaded = LayoutLoader::load(layoutName, *this);
    if (!loaded || loaded.value().empty()) {
        ConsoleLog::error(loaded ? "empty layout " + layoutName : loaded.error());
        setView(std::make_shared<View>(frame));
    } else {
        setView(loaded.value().front());
    }
    auto root = view();
    // Only the origin of the given frame then counts: 10, 30, 0, 0 with a 200 by 80 layout becomes
    // 10, 30, 200, 80.
    if (keepLayoutSize)
        frame.size = root->frame().size;
    root->setFrame(frame);
    root->setBackgroundColor(Color::clear());
    ViewManager::setCustomFont(*root);
}

void HudTooltipController::setMainText(const std::shared_ptr<Label>& label, std::string text)
{
    m_text = std::move(text);
    if (label)
        label->setText(m_text);
}

std::string HudTooltipController::tooltipText(const std::string& panel, int key)
{
    return BasePanel::panelText(key, panel);
}

} // namespace tessaly
