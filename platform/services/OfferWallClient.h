#pragma once

#include "ui/Geometry.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace tessaly {

// The offer wall's client: connects with the publisher identifier and key and records what the
// program asks of it. It has no offers to show: its view is empty.
class OfferWallClient {
public:
    static constexpr const char* kConnectSucceededNotification = "OfferWallConnectSucceeded";
    static constexpr const char* kConnectFailedNotification = "OfferWallConnectFailed";

    struct Color {
        int red = 0, green = 0, blue = 0;
        bool operator==(const Color&) const = default;
    };

    static OfferWallClient& sharedClient();

    // Answers on the next turn of the main run loop with one of the two notifications: success
    // when both texts are non-empty.
    void requestConnect(std::string publisherId, std::string key);
    void setUserDefinedColor(Color color) { m_color = color; }

    bool isConnected() const { return m_connected; }
    int connectRequests() const { return m_connectRequests; }
    const std::string& publisherId() const { return m_publisherId; }
    // The key itself stays inside; only whether one was given is told.
    bool hasKey() const { return !m_key.empty(); }
    const Color& userDefinedColor() const { return m_color; }

    // The one shared offers view, framed anew for each caller.
    std::shared_ptr<View> offersViewWithFrame(const Rect& frame);
    int offersViewsMade() const { return m_viewsMade; }
    const std::shared_ptr<View>& sharedView() const { return m_sharedView; }
    // Takes the shared view off the screen (its owner goes away).
    void removeSharedViewFromSuperview();

    void reset();

private:
    OfferWallClient() = default;
    std::string m_publisherId;
    std::string m_key;
    Color m_color;
    bool m_connected = false;
    int m_connectRequests = 0;
    int m_viewsMade = 0;
    std::shared_ptr<View> m_sharedView;
};

} // namespace tessaly
