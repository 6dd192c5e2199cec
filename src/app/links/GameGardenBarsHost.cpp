/*
 * Answers the garden's bars from the main screen, the garden world and the shared managers, asking
 * again at each call. The screen is held weakly and locked only while a call runs. When the screen
 * or the world is missing, questions that need it get a fixed answer and actions do nothing.
 */
#include "app/links/GameGardenBarsHost.h"

#include "app/IMainScreen.h"
#include "app/links/GardenWorld.h"
#include "audio/AudioManager.h"
#include "foundation/DeviceInfo.h"
#include "foundation/StringUtils.h"
#include "foundation/Value.h"
#include "garden/world/IEditGamePlay.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/IBuildingGamePlayController.h"
#include "server/vo/DecorationVO.h"
#include "social/FriendModel.h"

namespace tessaly {

bool GameGardenBarsHost::isTutorialMode() const
{
    auto screen = m_screen.lock();
    return screen && screen->isTutorialMode();
}

bool GameGardenBarsHost::iPad() const
{
    auto screen = m_screen.lock();
    // A missing screen counts as an iPad, whereas the tutorial flag falls back to false.
    return !screen || screen->iPad();
}

void GameGardenBarsHost::zoom(float scale)
{
    if (auto screen = m_screen.lock())
        screen->zoom(scale);
}

void GameGardenBarsHost::playSound(const std::string& sound)
{
    World* world = GardenWorld::shared();
    if (AudioManager* audio = world ? world->audioManager() : nullptr)
        audio->playSound(sound);
}

void GameGardenBarsHost::launchBuldingPanel(int tab)
{
    HOGManager::sharedInstance()->launchBuldingPanel(tab);
}

void GameGardenBarsHost::startSelectPanel()
{
    HOGManager::sharedInstance()->startSelectPanel(std::nullopt);
}

std::string GameGardenBarsHost::deviceName() const
{
    auto device = DeviceInfo::current();
    return device ? device->deviceName() : std::string();
}

std::vector<IGardenBarsHost::Building> GameGardenBarsHost::placedBuildings() const
{
    std::vector<Building> list;
    World* world = GardenWorld::shared();
    if (!world)
        return list;
    for (const auto& building : world->buildingControllers()) {
        Building b;
        // A building whose gameplay controller is absent or is not an IEditGamePlay still gets an
        // entry, with hasController false and the state kFinished.
        auto* play = dynamic_cast<IEditGamePlay*>(building->gamePlayController().get());
        b.hasController = play != nullptr;
        b.activeState = play ? play->activeState() : IEditGamePlay::kFinished;
        auto definition = std::dynamic_pointer_cast<DecorationVO>(building->staticData());
        // Only a DecorationVO that carries a reputation sets this field; for other buildings it
        // keeps the default from Building.
        if (definition && definition->reputation)
            b.reputation = static_cast<std::int32_t>(intValueOf(Value(*definition->reputation)));
        list.push_back(b);
    }
    return list;
}

int GameGardenBarsHost::getMessagesCount() const
{
    return FriendModel::sharedInstance()->getMessagesCount();
}

int GameGardenBarsHost::gardenOwnershipState() const
{
    return FriendModel::sharedInstance()->gardenOwnershipState();
}

} // namespace tessaly
