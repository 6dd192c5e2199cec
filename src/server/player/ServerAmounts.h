#pragma once

#include <cstdint>
#include <string_view>

namespace tessaly {

// Adds an amount the server sent (a reward, a gift, a price) to one the game holds (a balance,
// experience, energy, a count). The server's figures are 32-bit and nothing bounds them: a sum
// past either end of the range stops at that end, with a trace line naming `what`.
std::int32_t addServerAmount(std::int32_t held, std::int64_t added, std::string_view what);

} // namespace tessaly
