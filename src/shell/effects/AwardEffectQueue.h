#pragma once

#include "shell/effects/AwardEffectQueueObject.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// The award effects waiting for the next render frame, first in, first out. Each tick announces
// every waiting entry, in arrival order, with "AWARD_POPUP" (the entry as the object); the
// entry's delay does not hold it back.
class AwardEffectQueue {
public:
    static constexpr const char* kAwardPopup = "AWARD_POPUP";

    void addToQueue(int timeOfCallback, Point position, const std::string& message, int type, int iconType, bool isISO,
        const AwardEffectQueueObject::Projection& projection = AwardEffectQueueObject::worldProjection());
    void tick();
    void processQueue();
    void clear() { m_priQueue.clear(); }

    const std::vector<std::shared_ptr<AwardEffectQueueObject>>& entries() const { return m_priQueue; }

private:
    std::vector<std::shared_ptr<AwardEffectQueueObject>> m_priQueue;
};

} // namespace tessaly
