/*
 * Collects the finds of one play and encodes them, with the ids and the consumables used, into the
 * typed object the save call sends. Finds keep the order in which addFind() received them, and
 * repeated ids are kept too.
 */
#include "hog/play/SceneProgressVO.h"

#include "server/Logger/TraceLog.h"

#include <cstdio>

namespace tessaly {

SceneProgressVO::SceneProgressVO()
    : special_items_vo(std::make_shared<SpecialItemsVO>())
{
}

void SceneProgressVO::addFind(const std::string& siid, double secondsSinceStart)
{
    // The narrowing to float shows in the text: 1234.1 seconds is written "1234.099976", not
    // "1234.100000". The longest finite float takes 47 characters in this form, so 64 are enough.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(static_cast<float>(secondsSinceStart)));
    items_found.emplace_back(siid, text);
}

Value SceneProgressVO::encode() const
{
    std::vector<Value> finds;
    finds.reserve(items_found.size());
    for (const auto& [siid, time] : items_found)
        finds.push_back(Value::array({ Value(siid), Value(time) }));
    // Both numeric ids go out as decimal text, and a missing consumables record is replaced by a
    // default one, so the member is present in every encoding.
    Dictionary members {
        { "mdid", Value(mdid) },
        { "mid", Value(std::to_string(mid)) },
        { "sid", Value(std::to_string(sid)) },
        { "items_found", Value::array(std::move(finds)) },
        { "special_items_vo", special_items_vo ? special_items_vo->encode() : SpecialItemsVO().encode() },
    };
    return Value::object(kClassName, std::move(members));
}

void SceneProgressVO::logProperties() const
{
    TRACE_LINE(kTraceInfo, "object={},mdid={}, mid={}, sid={}, items_found={}, special_items_vo={}",
        static_cast<const void*>(this), mdid, mid, sid, items_found.size(),
        static_cast<const void*>(special_items_vo.get()));
}

} // namespace tessaly
