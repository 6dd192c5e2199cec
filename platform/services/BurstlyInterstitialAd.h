#pragma once

#include <string>

namespace tessaly {

// The interstitial-ad wrapper over the ad mediation the device would reach. No ad network exists
// here: the wrapper keeps its publisher and zone, pre-caches one stand-in ad and counts what it
// is asked, so the game's calls keep their order and tests can read them.
class BurstlyInterstitialAd {
public:
    BurstlyInterstitialAd(std::string pubId, std::string zone);

    // Pre-caches unless an ad is cached.
    void preCacheInterstitial();
    // Shows the cached ad (it is used up).
    void showInterstitial();

    const std::string& pubId() const { return m_pubId; }
    const std::string& zone() const { return m_zone; }
    bool hasCachedAd() const { return m_cached; }
    int shownCount() const { return m_shown; }

private:
    std::string m_pubId;
    std::string m_zone;
    bool m_cached = false;
    int m_shown = 0;
};

} // namespace tessaly
