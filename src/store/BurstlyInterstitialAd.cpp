/*
 * Connects the game's interstitial ads to the mediation client. The factory fills in the wrapper's
 * fields, creates the client with the wrapper as delegate and starts the first precache. From then
 * on the client calls back: its questions are answered from those fields, and its failure, present
 * and dismiss events are posted as notifications carrying the wrapper. The isPreCached flag, set
 * by the client's callbacks, decides whether a later precache request goes through.
 */
#include "store/BurstlyInterstitialAd.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/texts/UITextManager.h"
#include "ui/ViewController.h"

namespace tessaly {

namespace {

std::string adCardText(const char* key, const char* fallback)
{
    return UITextManager::getUITextByKey(key, BurstlyInterstitialAd::kClassName).value_or(fallback);
}

} // namespace

std::shared_ptr<BurstlyInterstitialAd> BurstlyInterstitialAd::initWithPubId(std::optional<std::string> pubId,
    std::optional<std::string> zone, std::weak_ptr<ViewController> fullScreenController, Value options)
{
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<BurstlyInterstitialAd> ad(new BurstlyInterstitialAd());
    ad->pubId = std::move(pubId);
    ad->zoneId = std::move(zone);
    ad->fullScreenController = std::move(fullScreenController);
    ad->options = std::move(options);
    // The fields are filled before this point, so the client can ask for publisher, zone or
    // options as soon as it has its delegate.
    ad->m_manager = AdMediationClient::makeWithDelegate(ad);
    ad->m_manager->setCardTexts(adCardText("heading", "AD"), adCardText("hint", "x"));
    // Cleared before the request, so an adPrecached arriving during precacheAd is not overwritten.
    ad->isPreCached = false;
    ad->m_manager->precacheAd();
    return ad;
}

BurstlyInterstitialAd::~BurstlyInterstitialAd()
{
    zoneId.reset();
    pubId.reset();
    options = Value();
    // manager() shares ownership of the client, which may therefore outlive the wrapper; detaching
    // ends its link to this object.
    if (m_manager)
        m_manager->detachDelegate();
}

void BurstlyInterstitialAd::preCacheInterstitial()
{
    if (!isPreCached && m_manager)
        m_manager->precacheAd();
}

void BurstlyInterstitialAd::showInterstitial()
{
    TRACE_LINE(kTraceInfo, "interstitial ad in zone {}", zoneId.value_or(""));
    if (m_manager)
        m_manager->showAd();
}

std::shared_ptr<View> BurstlyInterstitialAd::viewControllerForModalPresentation()
{
    // The controller is held weakly, so the client gets null once the screen is gone.
    auto controller = fullScreenController.lock();
    return controller ? controller->view() : nullptr;
}

Value BurstlyInterstitialAd::publisherTargeting()
{
    return options.isKeyed() ? options[kPubTargeting] : Value();
}

Value BurstlyInterstitialAd::creativeParameters()
{
    return options.isKeyed() ? options[kCreativeParameters] : Value();
}

float BurstlyInterstitialAd::defaultSessionLife()
{
    if (!options.isKeyed())
        return 0;
    const Value& life = options[kDefaultSessionLife];
    // A missing or non-numeric setting gives 0, the same as having no options.
    return life.isNumber() ? static_cast<float>(life.asDouble()) : 0.0F;
}

void BurstlyInterstitialAd::adLoadFailed()
{
    TRACE_LINE(kTraceWarn, "interstitial ad load failed in zone {}", zoneId.value_or(""));
    NotificationCenter::defaultCenter().post(kAdFailed, this);
}

void BurstlyInterstitialAd::adPresentsFullScreen()
{
    NotificationCenter::defaultCenter().post(kShowingFullScreenAd, this);
}

void BurstlyInterstitialAd::adDismissesFullScreen()
{
    NotificationCenter::defaultCenter().post(kDismissFullScreenAd, this);
}

} // namespace tessaly
