/*
 * Requests the building definitions and, on the reply, stores them in the game model together with
 * the wonders, sorted by the neighbours their first stage requires. Dictionary and wonder list are
 * both made from the same reply array. The outcome is reported last on success, because reporting
 * it may free the action.
 */
#include "garden/world/ISOLoadDecorationDataAction.h"

#include "amf/AmfOptions.h"
#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "server/Backend/IPopupPresenter.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/WireKinds.h"
#include "server/modelInterface/GameModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/RecordFields.h"

#include <algorithm>
#include <fmt/format.h>

namespace tessaly {

namespace {

std::shared_ptr<DecorationVO> definitionOf(const Value& item)
{
    return recordFrom<DecorationVO>(item);
}

} // namespace

void ISOLoadDecorationDataAction::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    sendServiceCall(
        kCommand, Value::dictionary({ { "user_id", kFixedUserId }, { "level", kFixedLevel } }), kParserTypeRecords);
}

// A wonder without stages, or one whose record cannot be read, counts as needing 0 neighbours and
// so sorts to the front.
int ISOLoadDecorationDataAction::neighboursOfFirstStage(const Value& wonder)
{
    auto definition = definitionOf(wonder);
    if (!definition || !definition->wonder_stages.isArray() || definition->wonder_stages.size() == 0)
        return 0;
    return intValueOf(definition->wonder_stages.at(0)["req_friends"]);
}

Value ISOLoadDecorationDataAction::sortedWonders(const Value& definitions)
{
    std::vector<Value> wonders;
    if (definitions.isArray()) {
        for (const Value& item : definitions.items()) {
            auto definition = definitionOf(item);
            if (definition && definition->kind
                && intValueOf(Value(*definition->kind)) == wireNumber(DecorationKind::Wonder))
                wonders.push_back(item);
        }
    }
    // The sort is stable, so equal counts keep their reply order: wonders A, B, C needing 5, 0, 5
    // come out as B, A, C.
    std::stable_sort(wonders.begin(), wonders.end(),
        [](const Value& a, const Value& b) { return neighboursOfFirstStage(a) < neighboursOfFirstStage(b); });
    return Value::array(std::move(wonders));
}

void ISOLoadDecorationDataAction::serviceCallSuccess(const Value& reply)
{
    TRACE_SCOPE(kTraceInfo, "");
    const Value& list = reply["dataVO"]["decoration_info"];
    auto game = server().model<GameModel>();
    if (game) {
        game->setDecorationDictionary(recordsOf<DecorationVO>(list));
        game->sortedArrayOfWonders = sortedWonders(list);
        for (const Value& wonder : game->sortedArrayOfWonders.items()) {
            auto definition = definitionOf(wonder);
            ConsoleLog::debug(fmt::format("Decoration name: {} Neighbor count: {}",
                definition && definition->name ? *definition->name : "", neighboursOfFirstStage(wonder)));
        }
    }
    success(Value()); // may free this action
}

bool ISOLoadDecorationDataAction::serviceCallFailure(const Value& reply)
{
    ConsoleLog::error("callback working ... failure " + reply["errorVO"].describe());
    // Fetched before fail(), which may free this action and with it the way to server().
    auto popups = server().serverServices().popups;
    // The loading popup is shown only when fail() returns false.
    if (!fail(reply) && popups)
        popups->showLoadingFailedPopUp();
    return true;
}

} // namespace tessaly
