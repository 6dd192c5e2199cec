#pragma once

#include "server/vo/BaseUserVO.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A neighbour of the friends reply: the game user, its square picture's address, and the missions
// the player challenged it on. Names are not sent: they come from the networks.
class NeighborVO : public BaseUserVO {
public:
    static constexpr const char* kClassName = "NeighborVO";

    NeighborVO() = default;
    explicit NeighborVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<NeighborVO>& fields();

    std::string firstName;
    std::string lastName;
    std::optional<std::string> picSquare; // "pic_square"
    // Mission ids, appended by the challenge popup and read by the score panels.
    std::vector<std::string> challengedMissions;
};

} // namespace tessaly
