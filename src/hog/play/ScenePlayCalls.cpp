#include "hog/play/ScenePlayCalls.h"

#include "foundation/ConsoleLog.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/MissionVO.h"

namespace tessaly {

namespace {

constexpr std::int32_t kParserTypeKeyedRecords = 200001;

Value textOf(const Value& value)
{
    if (value.isString())
        return value;
    if (value.isNumber())
        return Value(std::to_string(value.asInt()));
    return Value("");
}

} // namespace

void HOGStartSceneAction::execute()
{
    const Value& p = m_actionParameter;
    sendServiceCall(
        kCommand, Value::array({ textOf(p["mission_id"]), textOf(p["scene_id"]) }), kParserTypeKeyedRecords);
}

void GetMissionScoreAction::execute()
{
    Value mid("");
    if (auto models = ModelManager::getModelManagerInstance()) {
        auto game = models->getModelAs<GameModel>(GameModel::kClassName);
        if (game && game->currentMission && game->currentMission->mid)
            mid = Value(*game->currentMission->mid);
    }
    sendServiceCall(kCommand, Value::dictionary({ { "mid", mid } }), kParserTypeKeyedRecords);
}

void GetMissionScoreAction::serviceCallSuccess(const Value& reply)
{
    TRACE_LINE(kTraceInfo, "Successfull");
    success(reply);
}

bool GetMissionScoreAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    return fail(reply);
}

void AbortSceneAction::execute()
{
    sendServiceCall(
        kCommand, Value::dictionary({ { "mid", textOf(m_actionParameter["mid"]) } }), kParserTypeKeyedRecords);
}

void AbortSceneAction::serviceCallSuccess(const Value& reply)
{
    TRACE_LINE(kTraceInfo, "scene abort acknowledged");
    success(reply);
}

} // namespace tessaly
