#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class KeyedDecoder;
class MissionVO;
class MuseumDecorationVO;

// The reply record of finishing a construction, finishing a wonder at once and upgrading a
// building: the stage reached, the player's totals afterwards and the placed piece as it now is.
// A total or a stage the server did not send stays unset, so it never reads as 0.
class UpgradeVO : public Record {
public:
    static constexpr const char* kClassName = "UpgradeVO";

    UpgradeVO() = default;
    explicit UpgradeVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<UpgradeVO>& fields();

    std::optional<std::int32_t> toStage;
    std::optional<std::string> reputation;
    std::optional<std::string> maxEnergy;
    std::optional<std::string> realCash;
    std::shared_ptr<MuseumDecorationVO> museumDecoration;
    std::shared_ptr<MissionVO> nextMission;
};

} // namespace tessaly
