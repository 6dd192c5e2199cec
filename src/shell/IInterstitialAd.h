#pragma once

namespace tessaly {

// The after-play full-screen ad as the scene coordinator uses it.
class IInterstitialAd {
public:
    virtual ~IInterstitialAd() = default;
    virtual void preCacheInterstitial() = 0;
    virtual void showInterstitial() = 0;
};

} // namespace tessaly
