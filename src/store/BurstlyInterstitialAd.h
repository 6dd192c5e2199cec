#pragma once

#include "foundation/Value.h"
#include "services/AdMediationClient.h"
#include "shell/IInterstitialAd.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class ViewController;

// The game's thin wrapper over the ad-mediation client: holds the client's manager (made with the
// wrapper as its delegate), answers the client's questions from its publisher, zone, controller
// and options, keeps whether an ad is precached, and turns the client's events into notifications
// (object: the wrapper). Main thread only.
class BurstlyInterstitialAd : public IInterstitialAd,
                              public AdMediationDelegate,
                              public std::enable_shared_from_this<BurstlyInterstitialAd> {
public:
    static constexpr const char* kClassName = "BurstlyInterstitialAd";
    static constexpr const char* kAdFailed = "BURSTLY_MANAGER_AD_FAILED";
    static constexpr const char* kShowingFullScreenAd = "BURSTLY_MANAGER_SHOWING_FULLSCREEN_AD";
    static constexpr const char* kDismissFullScreenAd = "BURSTLY_MANAGER_DISMISS_FULLSCREEN_AD";
    static constexpr const char* kPubTargeting = "pubTargeting";
    static constexpr const char* kCreativeParameters = "crParms";
    static constexpr const char* kDefaultSessionLife = "defaultSessionLife";
    // The platform's landscape-right orientation.
    static constexpr int kLandscapeRight = 3;

    // Makes the wrapper and its manager and precaches an ad at once.
    static std::shared_ptr<BurstlyInterstitialAd> initWithPubId(std::optional<std::string> pubId,
        std::optional<std::string> zone, std::weak_ptr<ViewController> fullScreenController, Value options = {});
    ~BurstlyInterstitialAd() override;

    void preCacheInterstitial() override;
    void showInterstitial() override;

    // ---- The client's questions
    std::string publisherId() override { return pubId.value_or(""); }
    std::string zone() override { return zoneId.value_or(""); }
    std::shared_ptr<View> viewControllerForModalPresentation() override;
    Value publisherTargeting() override;
    Value creativeParameters() override;
    float defaultSessionLife() override;
    int interfaceOrientation() override { return kLandscapeRight; }
    bool respondsToInterfaceOrientation() override { return true; }

    // ---- The client's events
    void adLoaded(bool) override { isPreCached = false; }
    void adPrecached() override { isPreCached = true; }
    void adLoadFailed() override;
    void adThrottled() override { }
    void adPresentsFullScreen() override;
    void adDismissesFullScreen() override;

    std::optional<std::string> pubId;
    std::optional<std::string> zoneId;
    Value options;
    std::weak_ptr<ViewController> fullScreenController;
    bool isPreCached = false;
    const std::shared_ptr<AdMediationClient>& manager() const { return m_manager; }
    int presentedCount() const { return m_manager ? m_manager->presentedCount() : 0; }

private:
    BurstlyInterstitialAd() = default;
    std::shared_ptr<AdMediationClient> m_manager;
};

} // namespace tessaly
