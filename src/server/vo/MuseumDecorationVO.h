#pragma once

#include "server/vo/BaseBuildingSimulationDataModel.h"
#include "server/vo/RecordFields.h"

#include <cstdint>

namespace tessaly {

class KeyedDecoder;
class KeyedEncoder;

// One building the player owns, placed or stored. It also encodes itself: the garden layout
// update sends instances back. Object fields keep the value as sent, so they go back unchanged.
class MuseumDecorationVO : public BaseBuildingSimulationDataModel {
public:
    static constexpr const char* kClassName = "MuseumDecorationVO";

    MuseumDecorationVO() = default;
    explicit MuseumDecorationVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<MuseumDecorationVO>& fields();

    std::string className() const override { return kClassName; }
    // Integers as decimal text (time_to_upgrade as an integer); "upgrade_stage" is not sent.
    void encodeWithCoder(KeyedEncoder& coder) const override;

    // The definition id as text, whatever kind it was sent as.
    std::string didText() const;

    std::int32_t mdid = 0; // instance id
    std::int32_t created_time = 0; // server time its construction runs from
    Value did; // the definition (DecorationVO) it instantiates
    std::int32_t in_use = 0;
    std::int32_t b_rotation = 0; // 1: mirrored
    std::int32_t cur_stage = 0; // wonder or upgrade stage
    std::int32_t time_to_upgrade = 0;
    Value source_id;
    Value source_kind;
    Value wonder_helps; // array
    Value uid; // the owner
    std::int32_t upgrade_stage = 0; // carried, not sent back
};

} // namespace tessaly
