#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class KeyedDecoder;
class MissionVO;

// A chapter with its missions.
class StoryVO : public Record {
public:
    static constexpr std::int32_t kDispositionMain = 1;
    static constexpr std::int32_t kDispositionBlitz = 3;
    static constexpr std::int32_t kDispositionFeatured = 4;
    static constexpr std::int32_t kDispositionTimeCrystal = 6;

    StoryVO() = default;
    explicit StoryVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<StoryVO>& fields();

    // The MissionVO records among `missions`, in their order.
    std::vector<std::shared_ptr<MissionVO>> missionRecords() const;
    // Sorts `missions` in place by the integer value of sort_order, equal values keeping their
    // reply order; elements that are not missions keep their order after the missions.
    void sortMissionsBySortOrder();

    std::int32_t stid = 0;
    std::int32_t unlock_level = 0; // carried
    std::int32_t disposition = 0; // 1 main, 3 blitz, 4 featured, 6 time crystal
    std::optional<std::string> highlighted_mission; // carried
    std::int32_t display_order = 0; // carried
    Value missions; // array of MissionVO
    std::optional<std::string> _title, _desc, preview_image_path, _marker; // carried
    std::optional<std::string> name;
    std::optional<std::string> kind;
};

} // namespace tessaly
