/*
 * Passes a reply's quest progress on to the two models that hold its parts: the player's counters
 * to UserModel, the time-crystal item to GameModel.
 */
#include "server/player/QuestProgressIntake.h"

#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/RecordFields.h"
#include "server/vo/UserNonPlaceableVO.h"

namespace tessaly {

void QuestProgressIntake::updateQuests(const Value& questVOs)
{
    TRACE_SCOPE(kTraceInfo, "quest progress");
    if (!questVOs.isKeyed())
        return;
    if (auto player = UserModel::shared())
        player->updateUserData(questVOs);
    // Independent of the counters above: figures that updateUserData refuses do not keep the
    // crystal from being applied.
    auto crystal = singleRecordOf<UserNonPlaceableVO>(questVOs["time_crystal"], "the quests' time_crystal");
    auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    if (crystal && game)
        game->updateTimeCrystalCount(crystal);
}

} // namespace tessaly
