/*
 * Shows a placed piece's finished art by adding its static data as view state 0 and switching to
 * it, and does nothing without a parent, view or data.
 */
#include "garden/world/FinishedPieceController.h"

#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"

namespace tessaly {

void FinishedPieceController::initialize()
{
    if (!m_parent || !m_parent->getView() || !m_parent->staticData())
        return;
    m_parent->getView()->addState(0, m_parent->staticData());
    m_parent->getView()->setState(0, false);
}

} // namespace tessaly
