/*
 * Reads and writes a two-list record of decoration pieces, using the same two keys in both
 * directions, so the constructor accepts the shape that encodeWithCoder produces.
 */
#include "garden/world/MuseumConfigUpdateVO.h"

#include "amf/KeyedDecoder.h"
#include "amf/KeyedEncoder.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"

namespace tessaly {

namespace {

Value encodedList(const MuseumConfigUpdateVO::Pieces& pieces)
{
    Value list = Value::array();
    for (const auto& piece : pieces) {
        // Null pieces are skipped, so the encoded list can be shorter than the vector; an empty
        // vector still gives an empty array.
        if (piece)
            list.append(KeyedEncoder::encode(*piece));
    }
    return list;
}

} // namespace

MuseumConfigUpdateVO::MuseumConfigUpdateVO(const KeyedDecoder& decoder)
    : repositioned(recordsOf<MuseumDecorationVO>(decoder.decodeObject(kRepositioned)))
    , removed(recordsOf<MuseumDecorationVO>(decoder.decodeObject(kRemoved)))
{
}

void MuseumConfigUpdateVO::encodeWithCoder(KeyedEncoder& coder) const
{
    coder.encodeObject(encodedList(repositioned), kRepositioned);
    coder.encodeObject(encodedList(removed), kRemoved);
}

} // namespace tessaly
