#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>

namespace tessaly {

class KeyedDecoder;

// A time-crystal chapter offer. The server sends the dates and ids as texts.
class CrystalStoryVO : public Record {
public:
    CrystalStoryVO() = default;
    explicit CrystalStoryVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<CrystalStoryVO>& fields();

    // -1, 0 or 1 as this offer's priority is below, equal to or above the other's.
    int compare(const CrystalStoryVO& other) const
    {
        return (m_priority > other.m_priority) - (m_priority < other.m_priority);
    }

    std::int32_t m_stid = -1; // the chapter offered
    std::int32_t m_startDate = -1; // carried
    std::int32_t m_endDate = -1; // server time in seconds
    std::int32_t m_rewardType = -1; // carried
    std::int32_t m_rewardId = 0; // decoration awarded when the chapter is mastered
    std::int32_t m_priority = 0; // ascending order
    std::int32_t m_crystalRequired = 0; // crystals to unlock the chapter
};

} // namespace tessaly
