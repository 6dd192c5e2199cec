/*
 * Picks a wonder's art from its record: stage 0 shows the construction site, any other stage the
 * finished building.
 */
#include "garden/world/WonderGamePlayController.h"

#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

WonderGamePlayController::WonderGamePlayController(
    std::shared_ptr<IConstructionHost> host, std::weak_ptr<ServerSession> server)
    : ConstructionGamePlay(std::move(host), kUnderConstruction, std::move(server))
{
}

void WonderGamePlayController::initialize()
{
    if (!addArtStates())
        return;
    m_activeState = record()->cur_stage != 0 ? kFinished : kUnderConstruction;
    m_parent->getView()->setState(m_activeState == kFinished ? 1 : 0, true);
}

void WonderGamePlayController::setStateOfBuilding(int state)
{
    (void)state;
    // The requested state is ignored; a call without a parent or record changes nothing.
    auto r = record();
    if (!m_parent || !r)
        return;
    // The stage is stored too, so a later initialize() on this record picks the finished art
    // again.
    r->cur_stage = 1;
    showFinishedArt();
}

} // namespace tessaly
