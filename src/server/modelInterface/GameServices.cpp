#include "server/modelInterface/GameServices.h"

#include "server/modelInterface/IGameScreens.h"
#include "server/modelInterface/IPartnerReporter.h"
#include "server/modelInterface/IScenePrefetcher.h"
#include "server/modelInterface/IStoryQuests.h"

namespace tessaly {

namespace {

GameServices& gameServicesSlot()
{
    static GameServices services;
    return services;
}

} // namespace

const GameServices& GameServices::current()
{
    return gameServicesSlot();
}

GameServices GameServices::install(GameServices services)
{
    GameServices previous = std::move(gameServicesSlot());
    gameServicesSlot() = std::move(services);
    return previous;
}

} // namespace tessaly
