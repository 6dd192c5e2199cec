/*
 * Passes the gestures' questions and commands straight to the edit-mode machine. No copy of the
 * state is kept here, so each read gives what the machine holds at that moment.
 */
#include "app/links/GardenEditStateLink.h"

#include "garden/world/ModeManager.h"

namespace tessaly {

BuildingController* GardenEditStateLink::fakeBuilding() const
{
    return m_machine.fakeBuilding();
}

int GardenEditStateLink::selectedBuildingIndex() const
{
    return m_machine.selectedBuildingIndex();
}

void GardenEditStateLink::setSelectedBuildingIndex(int index)
{
    m_machine.setSelectedBuildingIndex(index);
}

std::int32_t GardenEditStateLink::visiblePopup() const
{
    return m_machine.visiblePopup();
}

void GardenEditStateLink::showAllUpgradeTooltips(bool show)
{
    m_machine.showAllUpgradeTooltips(show);
}

} // namespace tessaly
