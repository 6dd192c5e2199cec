#pragma once

#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class IsoManager;
class MuseumConfigUpdateVO;

// One layout call in flight: keeps what was sent, tells the builder of the answer (so it can
// confirm or restore the layouts) and then passes the answer on to the caller's delegate.
class LayoutCallRelay : public ActionManagerDelegate, public std::enable_shared_from_this<LayoutCallRelay> {
public:
    LayoutCallRelay(std::weak_ptr<IsoManager> builder, std::shared_ptr<MuseumConfigUpdateVO> sent,
        std::weak_ptr<ActionManagerDelegate> delegate);

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    const MuseumConfigUpdateVO& sent() const { return *m_sent; }
    bool carries(std::int32_t mdid) const;

private:
    std::weak_ptr<IsoManager> m_builder;
    std::shared_ptr<MuseumConfigUpdateVO> m_sent;
    std::weak_ptr<ActionManagerDelegate> m_delegate;
};

} // namespace tessaly
