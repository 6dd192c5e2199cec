#include "server/ServerServices.h"

#include "server/Backend/IPopupPresenter.h"
#include "server/NetController/IErrorTracker.h"
#include "server/NetController/IServerParametersSource.h"
#include "server/modelInterface/IGameModelClock.h"
#include "server/modelInterface/IPanelTextSource.h"
#include "server/modelInterface/IQuestUpdater.h"

namespace tessaly {

namespace {

ServerServices& serverServicesSlot()
{
    static ServerServices services;
    return services;
}

} // namespace

const ServerServices& ServerServices::current()
{
    return serverServicesSlot();
}

ServerServices ServerServices::install(ServerServices services)
{
    ServerServices previous = std::move(serverServicesSlot());
    serverServicesSlot() = std::move(services);
    return previous;
}

} // namespace tessaly
