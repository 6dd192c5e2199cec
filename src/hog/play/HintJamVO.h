#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>

namespace tessaly {

class KeyedDecoder;

// One hint pack on sale: uses in the pack, its price in gold, whether it is the premium pack,
// and its shop item id (wire key "id").
class HintJamVO : public Record {
public:
    static constexpr const char* kClassName = "HintJamVO";

    HintJamVO() = default;
    explicit HintJamVO(const KeyedDecoder& decoder);
    static const RecordFieldTable<HintJamVO>& fields();

    std::int32_t quantity = 0;
    std::int32_t cost = 0;
    bool isPremium = false;
    std::int32_t hintId = 0;
};

} // namespace tessaly
