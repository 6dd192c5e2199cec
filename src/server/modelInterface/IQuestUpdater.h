#pragma once

#include "foundation/Value.h"

namespace tessaly {

// The quest manager's intake of the quest progress ("questVOs") that successful replies carry.
class IQuestUpdater {
public:
    virtual ~IQuestUpdater() = default;
    // Called only with a record that is present and not null.
    virtual void updateQuests(const Value& questVOs) = 0;
};

} // namespace tessaly
