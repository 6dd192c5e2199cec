/*
 * Sends the calls that start a scene, fetch a mission's scores and abort a scene, and passes their
 * replies on. The start and abort constructors keep their arguments in m_actionParameter, and
 * execute() reads them back from there under the same keys; the score call takes its id from the
 * game model instead. Each reply handler does its own work first and ends with success() or
 * fail(), since the action may be freed there.
 */
#include "hog/play/ScenePlayCalls.h"

#include "amf/AmfOptions.h"
#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/MissionVO.h"
#include "server/vo/UserNonPlaceableVO.h"

namespace tessaly {

namespace {

// Brings an id to the text form the calls send: text passes unchanged, the number 12 becomes "12",
// and anything else, null included, becomes empty text.
Value callTextOf(const Value& value)
{
    if (value.isString())
        return value;
    if (value.isNumber())
        return Value(std::to_string(value.asInt()));
    return Value("");
}

} // namespace

HOGStartSceneAction::HOGStartSceneAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { "scene_id", args.sceneId }, { "mission_id", args.missionId } });
}

void HOGStartSceneAction::execute()
{
    const Value& p = m_actionParameter;
    // The two ids are told apart by position alone, mission first and scene second, which is the
    // reverse of the order in which the constructor lists them.
    sendServiceCall(
        kCommand, Value::array({ callTextOf(p["mission_id"]), callTextOf(p["scene_id"]) }), kParserTypeRecords);
}

void HOGStartSceneAction::serviceCallSuccess(const Value& reply)
{
    const Value* inventory = reply["payload"].isKeyed() ? reply["payload"].find("nonplaceable_inventory") : nullptr;
    // Holdings are replaced only when the reply carries a list; without one, or without a game
    // model, they stay as they are and the reply still counts as a success.
    if (inventory && inventory->isArray()) {
        auto models = server().models();
        if (auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr)
            game->updateNonplaceableInventory(recordsOf<UserNonPlaceableVO>(*inventory));
    }
    success(reply); // may free this action
}

void GetMissionScoreAction::execute()
{
    // Stays empty when there is no game model, no current mission or no id on it; the call is sent
    // all the same.
    Value mid("");
    if (auto models = server().models()) {
        auto game = models->getModelAs<GameModel>(GameModel::kClassName);
        if (game && game->currentMission && game->currentMission->mid)
            mid = Value(*game->currentMission->mid);
    }
    sendServiceCall(kCommand, Value::dictionary({ { "mid", mid } }), kParserTypeRecords);
}

void GetMissionScoreAction::serviceCallSuccess(const Value& reply)
{
    TRACE_LINE(kTraceInfo, "Successfull");
    success(reply);
}

bool GetMissionScoreAction::serviceCallFailure(const Value& reply)
{
    // The error is logged before fail(), whose answer is returned unchanged.
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    return fail(reply);
}

AbortSceneAction::AbortSceneAction(const Args& args)
{
    m_actionParameter = Value::dictionary({ { "mid", args.mid } });
}

void AbortSceneAction::execute()
{
    sendServiceCall(
        kCommand, Value::dictionary({ { "mid", callTextOf(m_actionParameter["mid"]) } }), kParserTypeRecords);
}

void AbortSceneAction::serviceCallSuccess(const Value& reply)
{
    TRACE_LINE(kTraceInfo, "scene abort acknowledged");
    success(reply);
}

} // namespace tessaly
