#include "shell/effects/AwardEffectQueue.h"

#include "foundation/NotificationCenter.h"

namespace tessaly {

void AwardEffectQueue::addToQueue(int timeOfCallback, Point position, const std::string& message, int type,
    int iconType, bool isISO, const AwardEffectQueueObject::Projection& projection)
{
    auto entry = std::make_shared<AwardEffectQueueObject>();
    entry->initializeWithTime(timeOfCallback, position, message, type, iconType, isISO, projection);
    m_priQueue.push_back(std::move(entry));
}

void AwardEffectQueue::tick()
{
    if (!m_priQueue.empty())
        processQueue();
}

void AwardEffectQueue::processQueue()
{
    // Taken out first: an observer may queue a new entry, which waits for the next frame.
    auto entries = std::move(m_priQueue);
    m_priQueue.clear();
    for (const auto& entry : entries)
        NotificationCenter::defaultCenter().post(kAwardPopup, entry.get());
}

} // namespace tessaly
