/*
 * Sends a request to finish constructions and copies the totals in its reply to the player. The
 * constructor packs the arguments into one dictionary, execute() unpacks them into a positional
 * array, and a successful reply goes through applyTotals before the action reports success.
 */
#include "garden/world/MuseumUpgradeDecoration.h"

#include "amf/AmfOptions.h"
#include "amf/KeyedDecoder.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"

namespace tessaly {

MuseumUpgradeDecoration::MuseumUpgradeDecoration(const Args& args)
{
    Value mdids = Value::array();
    for (const std::string& mdid : args.mdids)
        mdids.append(Value(mdid));
    m_actionParameter = Value::dictionary({ { kMdidsKey, std::move(mdids) }, { kBoolKey, Value(args.finishNow) } });
}

void MuseumUpgradeDecoration::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // The array is positional: the id list comes first, the flag second.
    sendServiceCall(
        kCommand, Value::array({ m_actionParameter[kMdidsKey], m_actionParameter[kBoolKey] }), kParserTypeRecords);
}

void MuseumUpgradeDecoration::applyTotals(ServerSession& server, const Value& record)
{
    auto player = server.user();
    // A reply without a keyed record, or a session without a player, changes nothing and opens no
    // edit.
    if (!record.isKeyed() || !player)
        return;
    KeyedDecoder decoder(record);
    // Both a missing key and a null value count as absent, so neither overwrites a total with 0.
    auto present = [&](const char* key) { return decoder.containsValueForKey(key) && !record[key].isNullish(); };
    // The setters run between beginEdit() and update(), and update() is reached whichever totals
    // are present.
    player->beginEdit();
    if (present("reputation"))
        player->setReputation(intValueOf(record["reputation"]));
    if (present("max_energy"))
        player->setMaxEnergy(intValueOf(record["max_energy"]));
    if (present("real_cash"))
        player->setRealCash(intValueOf(record["real_cash"]));
    player->update();
}

void MuseumUpgradeDecoration::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    applyTotals(server(), reply["dataVO"]);
    success(reply); // may free this action
}

bool MuseumUpgradeDecoration::serviceCallFailure(const Value& reply)
{
    return fail(reply);
}

} // namespace tessaly
