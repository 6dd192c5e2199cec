#include "garden/world/HOGMuseumDecorateDataAction.h"

#include "amf/AmfOptions.h"
#include "amf/KeyedDecoder.h"
#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"

namespace tessaly {

HOGMuseumDecorateDataAction::HOGMuseumDecorateDataAction(Args args)
{
    m_actionParameter = Value::dictionary({ { kBatchKey, std::move(args.batch) },
        { kUserIdKey, args.userId ? Value(std::move(*args.userId)) : Value() } });
}

void HOGMuseumDecorateDataAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(
        kCommand, Value::array({ m_actionParameter[kUserIdKey], m_actionParameter[kBatchKey] }), kParserTypeRecords);
}

void HOGMuseumDecorateDataAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    ConsoleLog::debug(kSuccessLog);
    const Value& record = reply["dataVO"];
    auto player = server().user();
    if (record.isKeyed() && player) {
        // Read by key: a typed reply record and a generic one serve alike. A value the reply
        // does not carry stays as it is.
        KeyedDecoder decoder(record);
        player->beginEdit();
        if (decoder.containsValueForKey("reputation"))
            player->setReputation(intValueOf(record["reputation"]));
        if (decoder.containsValueForKey("energy"))
            player->setEnergy(intValueOf(record["energy"]));
        if (decoder.containsValueForKey("max_energy"))
            player->setMaxEnergy(intValueOf(record["max_energy"]));
        if (decoder.containsValueForKey("time_elapsed_for_energy_regen"))
            player->setEnergyElapsedTime(intValueOf(record["time_elapsed_for_energy_regen"]));
        player->update();
    }
    success(reply); // may free this action
}

bool HOGMuseumDecorateDataAction::serviceCallFailure(const Value& reply)
{
    fail(reply);
    // Whatever the caller answered, the gateway acts on the error record.
    return false;
}

} // namespace tessaly
