#pragma once

#include "foundation/Value.h"

#include <cstdint>

namespace tessaly {

// The consumables a play used, as negative counts. Sent, never read back.
class SpecialItemsVO {
public:
    static constexpr const char* kClassName = "SpecialItemsVO";

    // The typed object as the server expects it: every count as decimal text.
    Value encode() const;

    std::int32_t energy_cans = 0;
    std::int32_t hints = 0;
    std::int32_t flash = 0;
    std::int32_t photo = 0;
    std::int32_t thermometer = 0;
    std::int32_t goggles = 0;
};

} // namespace tessaly
