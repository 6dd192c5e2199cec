#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>

namespace tessaly {

class KeyedDecoder;

// A featured chapter offer, sold for gold (the sum of its missions' unlock costs).
class FeaturedStoryVO : public Record {
public:
    FeaturedStoryVO() = default;
    explicit FeaturedStoryVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<FeaturedStoryVO>& fields();

    // -1, 0 or 1 as this offer's priority is below, equal to or above the other's.
    int compare(const FeaturedStoryVO& other) const
    {
        return (m_priority > other.m_priority) - (m_priority < other.m_priority);
    }

    std::int32_t m_stid = -1;
    std::int32_t m_startDate = -1;
    std::int32_t m_endDate = -1;
    std::int32_t m_rewardType = -1;
    std::int32_t m_rewardId = -1;
    std::int32_t m_priority = -1;
};

} // namespace tessaly
