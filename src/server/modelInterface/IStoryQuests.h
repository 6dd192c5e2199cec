#pragma once

#include <cstdint>

namespace tessaly {

// What the mission model asks of the quest manager.
class IStoryQuests {
public:
    virtual ~IStoryQuests() = default;
    // YES when an unfinished story quest has an untouched action on that mission.
    virtual bool isAnyStoryQuestByMID(std::int32_t missionId) const = 0;
};

} // namespace tessaly
