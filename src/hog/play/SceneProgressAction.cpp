/*
 * Saves a finished play and brings the local state in line with the reply. execute() sends the
 * record with the player's id; serviceCallSuccess() checks the reply's figures, then counts the
 * mission, then applies the totals, and only then reports success. A refused reply takes the
 * failure path before anything local has changed. applyTotals() is static and keeps no state, so
 * other save calls can use it too.
 */
#include "hog/play/SceneProgressAction.h"

#include "amf/AmfOptions.h"
#include "foundation/ConsoleLog.h"
#include "hog/play/ProgressStatusVO.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/ReplyFigures.h"
#include "server/player/ServerAmounts.h"
#include "server/player/UserModel.h"
#include "server/vo/MissionVO.h"

#include <cstdlib>

namespace tessaly {

namespace {

// Updates the mission in the game model and also the record the missions model holds under the
// same id, which may be a separate object.
void countCompletedMission(ServerSession& server, const ProgressStatusVO& status)
{
    auto game = server.model<GameModel>();
    if (!game || !game->currentMission)
        return;
    auto current = game->currentMission;
    current->count = addServerAmount(current->count, 1, "the mission's play count");
    current->total_score = status.total_score;
    if (auto missions = server.missions(); missions && current->mid) {
        auto other = missions->getMissionVO(std::atoi(current->mid->c_str()));
        // When both models share one record, this test keeps the play from being counted twice: a
        // count of 3 must become 4, not 5.
        if (other && other != current) {
            other->count = addServerAmount(other->count, 1, "the mission's play count");
            other->total_score = status.total_score;
        }
    }
}

} // namespace

void SceneProgressAction::applyTotals(ServerSession& server, const ProgressStatusVO& status)
{
    auto user = server.user();
    if (!user)
        return;
    // The setters run between beginEdit() and update(), so the new totals form one edit; an early
    // return in between would leave that edit open.
    user->beginEdit();
    user->setXp(status.xp);
    user->setEnergy(status.energy);
    user->setIngameCash(status.ingame_cash);
    // A reply without gold decodes to -1: the purse stays as it was, as for the others.
    if (status.real_cash != -1)
        user->setRealCash(status.real_cash);
    user->update();
}

void SceneProgressAction::execute()
{
    std::string userId;
    // With no user, or a user without an id, an empty id is sent.
    if (auto user = server().user())
        userId = user->userId().value_or("");
    sendServiceCall(kCommand,
        Value::dictionary({ { "user_id", Value(userId) }, { kRecordParameter, m_actionParameter[kRecordParameter] } }),
        kParserTypeRecords);
}

void SceneProgressAction::serviceCallSuccess(const Value& reply)
{
    // The record must decode, report a good status and say the scene is complete. Otherwise
    // nothing local changes, and the reply goes straight to success().
    if (auto status = recordFrom<ProgressStatusVO>(reply["dataVO"]);
        status && status->status && status->is_scene_complete) {
        // Checked before either update below, so a refusal cannot leave the mission counted with
        // the totals missing. The third figure is passed as none.
        const ReplyFigures figures { ReplyFigures::sent(status->xp), ReplyFigures::sent(status->energy), std::nullopt,
            ReplyFigures::sent(status->ingame_cash), ReplyFigures::sent(status->real_cash) };
        if (auto why = ReplyFigureRules::refusedForPlayer(figures)) {
            TRACE_LINE(kTraceErr, "the scene's result is refused: {}", *why);
            serviceCallFailure(reply); // may free this action
            // Without this return, success() would run as well, on an action that may already be
            // gone.
            return;
        }
        countCompletedMission(server(), *status);
        applyTotals(server(), *status);
    }
    success(reply);
}

bool SceneProgressAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    return fail(reply);
}

} // namespace tessaly
