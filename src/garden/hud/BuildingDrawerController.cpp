#include "garden/hud/BuildingDrawerController.h"

#include "ui/View.h"

namespace tessaly {

BuildingDrawerController::BuildingDrawerController()
    : m_view(std::make_shared<View>(Rect { { 0, 0 }, { kWidth, kHeight } }))
    , m_drawerView(std::make_shared<View>(Rect { { 0, 0 }, { kWidth, kHeight } }))
    , m_tableView(std::make_shared<View>(Rect { { 0, 40 }, { kWidth, kHeight - 40 } }))
{
    m_view->setAccessibilityIdentifier(kAccessibilityId);
    m_view->addSubview(m_drawerView);
    m_drawerView->addSubview(m_tableView);
}

BuildingDrawerController::~BuildingDrawerController()
{
    if (auto teardown = std::move(onTeardown))
        teardown();
}

void BuildingDrawerController::setHighlight(int tab)
{
    m_tab = tab;
    if (onTabChanged)
        onTabChanged(tab);
}

} // namespace tessaly
