#include "services/OfferWallClient.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

namespace tessaly {

OfferWallClient& OfferWallClient::sharedClient()
{
    static OfferWallClient client;
    return client;
}

void OfferWallClient::requestConnect(std::string publisherId, std::string key)
{
    m_publisherId = std::move(publisherId);
    m_key = std::move(key);
    ++m_connectRequests;
    bool ok = !m_publisherId.empty() && !m_key.empty();
    RunLoop::main().performAfterDelay(0, [this, ok] {
        m_connected = ok;
        NotificationCenter::defaultCenter().post(ok ? kConnectSucceededNotification : kConnectFailedNotification, this);
    });
}

std::shared_ptr<View> OfferWallClient::offersViewWithFrame(const Rect& frame)
{
    ++m_viewsMade;
    if (!m_sharedView) {
        m_sharedView = std::make_shared<View>(frame);
        m_sharedView->setAccessibilityIdentifier("offerWall");
    }
    m_sharedView->setFrame(frame);
    return m_sharedView;
}

void OfferWallClient::removeSharedViewFromSuperview()
{
    if (m_sharedView)
        m_sharedView->removeFromSuperview();
}

void OfferWallClient::reset()
{
    *this = OfferWallClient();
}

} // namespace tessaly
