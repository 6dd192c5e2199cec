#pragma once

#include "ui/Geometry.h"
#include "ui/View.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The offer wall's client: connects with the publisher identifier and key and records what the
// program asks of it. Its view lists the wall's offers from the local store's "/offerwall" (each
// with its gold and a button to complete it); a completed offer is paid by the store to the game
// server, and the client posts kOfferCompletedNotification with {"offer", "credited", "gold"} so
// the game can read the player's new balance. Without a store address the view stays empty.
// Its words come from the game's texts of the edition (setTexts): an offer's title under the
// offer's id, the reward under "gold_reward" (its "%d" the gold), the buttons under "complete"
// and "completed"; the wall's own title stands in for an offer the texts do not know.
class OfferWallClient {
public:
    static constexpr const char* kConnectSucceededNotification = "OfferWallConnectSucceeded";
    static constexpr const char* kConnectFailedNotification = "OfferWallConnectFailed";
    static constexpr const char* kOfferCompletedNotification = "OfferWallOfferCompleted";
    // The most of the wall's answers that is read.
    static constexpr std::size_t kMaxAnswer = 64 * 1024;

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

    using Texts = std::function<std::optional<std::string>(std::string_view key)>;

    // The store's address (the wall lives under "<store>/offerwall"), asked each time the wall
    // loads; and the edition's texts, asked each time the offers are listed.
    void setServiceURL(std::function<std::string()> storeURL) { m_storeURL = std::move(storeURL); }
    void setTexts(Texts texts) { m_texts = std::move(texts); }
    // Asks the store for the offers and lists them in the shared view.
    void reloadOffers();
    // Completes one offer of the wall, as the player's finger on its button does.
    void completeOffer(const std::string& offer);
    int offersShown() const { return m_offersShown; }

private:
    OfferWallClient() = default;
    std::string wallURL() const;
    void showOffers(const std::string& answer);
    std::string text(std::string_view key, std::string fallback) const;
    std::string m_publisherId;
    std::string m_key;
    Color m_color;
    bool m_connected = false;
    int m_connectRequests = 0;
    int m_viewsMade = 0;
    std::shared_ptr<View> m_sharedView;
    std::function<std::string()> m_storeURL;
    Texts m_texts;
    int m_offersShown = 0;
    // Lets answers arriving after a reset go unheard.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tessaly
