/*
 * Takes the server's answer to one sent layout batch to two listeners in a fixed order, the
 * builder first and the caller's delegate second. Both are held weakly, so either may be gone by
 * the time the answer comes and is then skipped.
 */
#include "garden/world/LayoutCallRelay.h"

#include "garden/world/IsoManager.h"
#include "garden/world/MuseumConfigUpdateVO.h"
#include "server/vo/MuseumDecorationVO.h"

namespace tessaly {

LayoutCallRelay::LayoutCallRelay(std::weak_ptr<IsoManager> builder, std::shared_ptr<MuseumConfigUpdateVO> sent,
    std::weak_ptr<ActionManagerDelegate> delegate)
    : m_builder(std::move(builder))
    , m_sent(std::move(sent))
    , m_delegate(std::move(delegate))
{
}

bool LayoutCallRelay::carries(std::int32_t mdid) const
{
    // A piece counts when it is in either list; null entries are skipped.
    for (const auto* list : { &m_sent->repositioned, &m_sent->removed })
        for (const auto& piece : *list)
            if (piece && piece->mdid == mdid)
                return true;
    return false;
}

void LayoutCallRelay::executionCompletedWithActionId(int actionId, const Value& object)
{
    // The builder drops this relay on the way: keep it alive for the rest of the call.
    auto keep = shared_from_this();
    // Both are locked before the builder runs, so the delegate cannot go away while the builder
    // handles the answer.
    auto self = m_builder.lock();
    auto delegate = m_delegate.lock();
    if (self)
        self->layoutCallSucceeded(*this);
    if (delegate)
        delegate->executionCompletedWithActionId(actionId, object);
}

bool LayoutCallRelay::executionFailedWithActionId(int actionId, const Value& object)
{
    auto keep = shared_from_this();
    auto self = m_builder.lock();
    auto delegate = m_delegate.lock();
    if (self)
        self->layoutCallFailed(*this, object);
    return delegate ? delegate->executionFailedWithActionId(actionId, object) : false;
}

} // namespace tessaly
