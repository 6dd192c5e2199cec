/*
 * Caches an ad at construction; a show uses it up, so a further show counts only after another
 * preCacheInterstitial().
 */
#include "services/BurstlyInterstitialAd.h"

namespace tessaly {

BurstlyInterstitialAd::BurstlyInterstitialAd(std::string pubId, std::string zone)
    : m_pubId(std::move(pubId))
    , m_zone(std::move(zone))
{
    preCacheInterstitial();
}

void BurstlyInterstitialAd::preCacheInterstitial()
{
    m_cached = true;
}

void BurstlyInterstitialAd::showInterstitial()
{
    if (!m_cached)
        return;
    m_cached = false;
    ++m_shown;
}

} // namespace tessaly
