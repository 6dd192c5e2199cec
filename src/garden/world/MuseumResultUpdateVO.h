#pragma once

#include "foundation/Value.h"
#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class KeyedDecoder;
class MissionVO;

// The reply record of the garden's layout call: the player's reputation and energy afterwards.
class MuseumResultUpdateVO : public Record {
public:
    static constexpr const char* kClassName = "MuseumResultUpdateVO";

    MuseumResultUpdateVO() = default;
    explicit MuseumResultUpdateVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<MuseumResultUpdateVO>& fields();

    std::int32_t reputation = 0;
    std::int32_t maxEnergy = 0;
    std::int32_t energy = 0;
    std::int32_t timeElapsedForEnergy = 0;
    Value repositioned; // array
    std::shared_ptr<MissionVO> nextMission;
    bool removed = false;
};

} // namespace tessaly
