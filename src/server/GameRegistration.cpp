/*
 * Ties six record types to the class names they are registered under, UserEntity among them; a
 * type missing from this list is not registered by this function.
 */
#include "server/GameRegistration.h"

#include "amf/RecordRegistry.h"
#include "server/vo/BootstrapVO.h"
#include "server/vo/ScoreVO.h"
#include "server/vo/ShopVO.h"
#include "server/vo/StoriesVO.h"
#include "server/vo/UserEntity.h"
#include "server/vo/UserVO.h"

namespace tessaly {

void registerGameRecords(RecordRegistry& registry)
{
    registry.add<UserVO>("UserVO");
    registry.add<UserEntity>("UserEntity");
    registry.add<ScoreVO>("ScoreVO");
    registry.add<ShopVO>("ShopVO");
    registry.add<BootstrapVO>("BootstrapVO");
    registry.add<StoriesVO>("StoriesVO");
}

} // namespace tessaly
