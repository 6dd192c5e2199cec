/*
 * Sends the purchase of a wonder's finish and merges the answer into the player's data. When the
 * stage carries no wsid, execute() fails the action before any call goes out. On success the
 * totals are applied first, then the finished record is written over the placed one, and
 * completion is reported last because that may free the action.
 */
#include "garden/world/InstantFinishWonderAction.h"

#include "amf/AmfOptions.h"
#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "garden/world/MuseumUpgradeDecoration.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/player/UserModel.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

namespace {

// Null entries are skipped; the result is null when the player has no list or no piece has this
// mdid.
std::shared_ptr<MuseumDecorationVO> placedWithMdid(const UserModel& player, std::int32_t mdid)
{
    if (!player.museumDecorations())
        return nullptr;
    for (const auto& placed : *player.museumDecorations())
        if (placed && placed->mdid == mdid)
            return placed;
    return nullptr;
}

} // namespace

InstantFinishWonderAction::InstantFinishWonderAction(Args args)
{
    // The entry under kStageKey holds the whole stage, not the id its key suggests; execute()
    // looks up the wsid inside it.
    m_actionParameter = Value::dictionary({ { kMdidKey, std::move(args.mdid) }, { kStageKey, std::move(args.stage) } });
}

void InstantFinishWonderAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    const Value& mdid = m_actionParameter[kMdidKey];
    const Value& stage = m_actionParameter[kStageKey];
    const Value wsid = stage.isKeyed() ? stage["wsid"] : Value();
    if (wsid.isNullish()) {
        // This lookup serves only the warning, which gives the did of a placed wonder and falls
        // back to the mdid.
        auto player = server().user();
        auto placed = player ? placedWithMdid(*player, intValueOf(mdid)) : nullptr;
        TRACE_LINE(kTraceWarn, "wonder {} has no stage: no instant finish is sent",
            placed ? stringValueOf(placed->did) : std::string("of mdid ") + stringValueOf(mdid));
        fail(Value()); // may free this action
        return;
    }
    sendServiceCall(kCommand, Value::array({ mdid, wsid }), kParserTypeRecords);
}

void InstantFinishWonderAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    const Value& record = reply["dataVO"];
    MuseumUpgradeDecoration::applyTotals(server(), record);
    auto player = server().user();
    auto finished = record.isKeyed() ? recordFrom<MuseumDecorationVO>(record["md_vo"]) : nullptr;
    if (player && finished) {
        // The wonder is already placed: its record takes the new stage in place, so the list
        // never holds it twice.
        if (auto placed = placedWithMdid(*player, finished->mdid))
            *placed = *finished;
        else
            player->addToUserMuseumDecorationList(finished);
    }
    success(reply); // may free this action
}

bool InstantFinishWonderAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::info("callback working ... failure " + reply.describe());
    return fail(reply);
}

} // namespace tessaly
