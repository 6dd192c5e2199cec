/*
 * Fills two registries that the caller passes in: one maps names to record classes, the other maps
 * names to actions. Nothing is created or loaded here; each call ties a name to a C++ type given
 * as the template argument, which is why the header of every listed class is included. The
 * functions share no state.
 */
#include "server/modelInterface/ModelRegistration.h"

#include "amf/RecordRegistry.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/HOGLoadBootstrapDataAction.h"
#include "server/missions/HOGLoadStoriesDataAction.h"
#include "server/modelInterface/HOGGetDecorationTextManager.h"
#include "server/vo/BaseUserVO.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/IncentiveVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/SceneVO.h"
#include "server/vo/SecondaryNetworkMappingVO.h"
#include "server/vo/SimpleUserVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "server/vo/UpgradeResultVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "server/vo/UserUnlockedItemsVO.h"

namespace tessaly {

// The string is the key a class is found by, so renaming the C++ type must leave it unchanged
// unless whoever supplies the name changes too. A new record class needs its own line here as well
// as its include.
void registerModelRecords(RecordRegistry& registry)
{
    registry.add<DecorationVO>("DecorationVO");
    registry.add<MuseumDecorationVO>("MuseumDecorationVO");
    registry.add<LevelDefinitionVO>("LevelDefinitionVO");
    registry.add<UserUnlockedItemsVO>("UserUnlockedItemsVO");
    registry.add<StoryVO>("StoryVO");
    registry.add<MissionVO>(MissionVO::kClassName);
    registry.add<SceneVO>("SceneVO");
    registry.add<CrystalStoryVO>("CrystalStoryVO");
    registry.add<FeaturedStoryVO>("FeaturedStoryVO");
    registry.add<BaseUserVO>("BaseUserVO");
    registry.add<SimpleUserVO>("SimpleUserVO");
    registry.add<SecondaryNetworkMappingVO>("SecondaryNetworkMappingVO");
    registry.add<IncentiveVO>("IncentiveVO");
    registry.add<GameRulesVO>("GameRulesVO");
    registry.add<UpgradeRequirementVO>("UpgradeRequirementVO");
    registry.add<UpgradeResultVO>("UpgradeResultVO");
    registry.add<UserNonPlaceableVO>("UserNonPlaceableVO");
}

// Each action is registered under its own kClassName, so code that uses the same constant to ask
// for it cannot drift from the name held here.
void registerModelActions(ActionManager& manager)
{
    manager.registerAction<HOGGetDecorationTextManager>(HOGGetDecorationTextManager::kClassName);
    manager.registerAction<HOGLoadBootstrapDataAction>(HOGLoadBootstrapDataAction::kClassName);
    manager.registerAction<HOGLoadStoriesDataAction>(HOGLoadStoriesDataAction::kClassName);
}

} // namespace tessaly
