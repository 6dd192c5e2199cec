#include "hog/play/SpecialItemsVO.h"

#include <string>

namespace tessaly {

Value SpecialItemsVO::encode() const
{
    // The server reads goggles before thermometer, unlike the field order.
    Dictionary members {
        { "energy_cans", Value(std::to_string(energy_cans)) },
        { "hints", Value(std::to_string(hints)) },
        { "flash", Value(std::to_string(flash)) },
        { "photo", Value(std::to_string(photo)) },
        { "goggles", Value(std::to_string(goggles)) },
        { "thermometer", Value(std::to_string(thermometer)) },
    };
    return Value::object(kClassName, std::move(members));
}

} // namespace tessaly
