/*
 * Sends the bootstrap command with no arguments and copies the reply's user record, placed pieces
 * and inventory into the player model. Each outcome ends in success or fail, after which no member
 * may be touched.
 */
#include "garden/world/GardenReloadAction.h"

#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/player/UserModel.h"
#include "server/vo/BootstrapVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/UserVO.h"

namespace tessaly {

void GardenReloadAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(kCommand, Value::array());
}

void GardenReloadAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    auto record = recordFrom<BootstrapVO>(reply["dataVO"]);
    auto player = server().user();
    // Both are checked before the first write, so a reply without a record leaves the model
    // untouched.
    if (!record || !player) {
        TRACE(kTraceErr, "the garden reply carries no player record: the garden stays as it is");
        fail(reply); // may free this action
        return;
    }
    // Without a user record the current one stays, yet the placed list and inventory are still
    // replaced.
    if (auto user = record->userRecord())
        player->setUserVO(user);
    player->setMuseumDecorationsArray(record->museumDecorationRecords());
    player->setUserInventory(record->userInventoryRecords());
    // Runs once the model holds the new values; screens may be absent.
    if (const auto& screens = server().game().screens)
        screens->updateReputation();
    success(reply); // may free this action
}

bool GardenReloadAction::serviceCallFailure(const Value& reply)
{
    TRACE_SCOPE(kTraceWarn, "the garden could not be read again");
    return fail(reply);
}

} // namespace tessaly
