/*
 * Packs a garden's placed pieces and definitions into an action's parameters and runs the build
 * from them. parametersFor() wraps the records in typed values, execute() hands these to the
 * garden builder and then reports success, and placedFrom() turns a list of wrapped pieces back
 * into records.
 */
#include "garden/world/BuildUserGarden.h"

#include "garden/world/IsoManager.h"
#include "server/Logger/TraceLog.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

Value BuildUserGarden::wrap(const std::shared_ptr<Record>& record, const char* className)
{
    return Value::object(className, Dictionary(), record);
}

Value BuildUserGarden::parametersFor(const Placed& placed, const Definitions& definitions)
{
    Value pieces = Value::array();
    for (const auto& piece : placed)
        pieces.append(wrap(piece, MuseumDecorationVO::kClassName));
    Dictionary byKind;
    // Each kind becomes a key holding an array in the order given; a kind with no definitions
    // still gets its empty array.
    for (const auto& [kind, list] : definitions) {
        Value kindList = Value::array();
        for (const auto& definition : list)
            kindList.append(wrap(definition, "DecorationVO"));
        byKind.set(kind, std::move(kindList));
    }
    return Value::dictionary({ { names::kBuildUserGardenPiecesKey, std::move(pieces) },
        { names::kBuildUserGardenDefinitionsKey, Value(std::move(byKind)) } });
}

BuildUserGarden::Placed BuildUserGarden::placedFrom(const Value& list)
{
    // Input that is not an array gives an empty result. Items that hold no MuseumDecorationVO are
    // dropped, so the result can be shorter than the list.
    Placed placed;
    if (!list.isArray())
        return placed;
    for (const Value& item : list.items()) {
        if (auto piece = item.recordAs<MuseumDecorationVO>())
            placed.push_back(std::move(piece));
    }
    return placed;
}

void BuildUserGarden::execute()
{
    TRACE_SCOPE(kTraceInfo, "id={}", actionId());
    // The builder is the garden session's: an action reaches only its server session, and the
    // social manager builds a neighbour's garden with this action too.
    IsoManager::sharedInstance()->buildUserGardenWith(m_actionParameter, nullptr);
    success(Value()); // may free this action
}

} // namespace tessaly
