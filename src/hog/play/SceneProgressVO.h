#pragma once

#include "hog/play/SpecialItemsVO.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// One play's progress: the finds with their times and the consumables used. Filled by the play
// mode, framed (mdid, mid, sid) by the coordinator and sent with the save call.
class SceneProgressVO {
public:
    static constexpr const char* kClassName = "SceneProgressVO";

    SceneProgressVO();

    // Appends [siid, seconds] with the time as "%f" of a single-precision value.
    void addFind(const std::string& siid, double secondsSinceStart);
    // The typed object in field order.
    Value encode() const;
    void logProperties() const;

    std::string mdid;
    std::int32_t mid = 0;
    std::int32_t sid = 0;
    std::vector<std::pair<std::string, std::string>> items_found;
    std::shared_ptr<SpecialItemsVO> special_items_vo;
};

} // namespace tessaly
