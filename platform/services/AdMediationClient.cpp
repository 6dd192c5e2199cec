/*
 * Plays the part of an ad service without loading anything: a load takes its result from a
 * process-wide one-shot slot, notes the delegate's answers and tells it one event. Showing runs a
 * load first and, if that leaves an ad held, builds a card over the delegate's view. Presenting
 * spends the held ad, and closing the card lets the next one be presented.
 */
#include "services/AdMediationClient.h"

#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace tessaly {

namespace {

std::optional<AdMediationClient::Outcome>& pendingOutcome()
{
    static std::optional<AdMediationClient::Outcome> outcome;
    return outcome;
}

} // namespace

std::shared_ptr<AdMediationClient> AdMediationClient::makeWithDelegate(std::weak_ptr<AdMediationDelegate> delegate)
{
    // The constructor is private, so make_shared cannot reach it. The client must be owned by a
    // shared_ptr, because load() and showAd() call shared_from_this().
    std::shared_ptr<AdMediationClient> client(new AdMediationClient());
    client->m_delegate = std::move(delegate);
    return client;
}

void AdMediationClient::setNextLoadOutcome(Outcome outcome)
{
    pendingOutcome() = outcome;
}

std::optional<AdMediationClient::Outcome> AdMediationClient::nextLoadOutcome()
{
    return pendingOutcome();
}

std::optional<AdMediationClient::Outcome> AdMediationClient::outcomeFromWord(const std::string& word)
{
    if (word == "loaded")
        return Outcome::Loaded;
    if (word == "failed")
        return Outcome::Failed;
    if (word == "throttled")
        return Outcome::Throttled;
    return std::nullopt;
}

bool AdMediationClient::load(bool forShowing)
{
    auto self = shared_from_this(); // a delegate may let go of the client while it hears an event
    ++m_loads;
    // With no outcome set, a load succeeds. The slot is emptied before the delegate is called, so
    // an outcome set from inside a callback applies to the following load.
    const Outcome outcome = pendingOutcome().value_or(Outcome::Loaded);
    pendingOutcome().reset();
    auto listener = delegate();
    if (listener) {
        m_lastQuestions = Value::dictionary({ { "publisherId", Value(listener->publisherId()) },
            { "zone", Value(listener->zone()) }, { "sessionLife", Value(double(listener->defaultSessionLife())) },
            { "orientation",
                Value::integer(listener->respondsToInterfaceOrientation() ? listener->interfaceOrientation() : 0) } });
        // Targeting and creative parameters travel with the request; the stand-in reads them only.
        (void)listener->publisherTargeting();
        (void)listener->creativeParameters();
    }
    if (outcome == Outcome::Failed) {
        // A failed load also drops an ad held from earlier. A throttled one leaves it, so after a
        // successful precache a throttled showAd() still gets true here and presents the held ad.
        m_held = false;
        if (listener)
            listener->adLoadFailed();
        return false;
    }
    if (outcome == Outcome::Throttled) {
        if (listener)
            listener->adThrottled();
        return m_held;
    }
    m_held = true;
    if (listener) {
        if (forShowing)
            listener->adLoaded(true);
        else
            listener->adPrecached();
    }
    return true;
}

void AdMediationClient::precacheAd()
{
    load(false);
}

void AdMediationClient::showAd()
{
    // The reference taken inside load() ends when it returns; this one keeps the client alive
    // until present() is done.
    auto self = shared_from_this();
    if (!load(true))
        return;
    present();
}

void AdMediationClient::present()
{
    auto listener = delegate();
    auto parent = listener ? listener->viewControllerForModalPresentation() : nullptr;
    // Returning here leaves m_held set, so the loaded ad stays ready when there is no view or a
    // card is already up.
    if (!parent || m_card)
        return;
    m_held = false;
    ++m_presented;
    listener->adPresentsFullScreen();
    const Rect area = parent->bounds();
    auto card = std::make_shared<Button>(area);
    card->setTag(kCardTag);
    card->setAccessibilityIdentifier(kCardAccessibilityId);
    card->setBackgroundColor(Color::rgba(0.05, 0.08, 0.12, 0.82));
    // Leaves at least 20 points on each side: an area 1024 wide gives a 560 panel at x 232, one
    // 320 wide gives 280 at x 20.
    const double width = std::min(560.0, area.size.width - 40);
    const double height = 300;
    auto panel
        = std::make_shared<View>(Rect((area.size.width - width) / 2, (area.size.height - height) / 2, width, height));
    panel->setBackgroundColor(Color::rgba(0.96, 0.93, 0.84));
    // Touches on the panel fall through to the card, so a tap anywhere closes it.
    panel->setUserInteractionEnabled(false);
    auto heading = std::make_shared<Label>(Rect(20, 70, width - 40, 90));
    heading->setText(m_heading);
    heading->setFont(Font::boldSystem(56));
    heading->setTextAlignment(TextAlignment::Center);
    heading->setTextColor(Color::rgba(0.55, 0.18, 0.12));
    auto hint = std::make_shared<Label>(Rect(20, 190, width - 40, 40));
    hint->setText(m_hint);
    hint->setFont(Font::system(24));
    hint->setTextAlignment(TextAlignment::Center);
    hint->setTextColor(Color::rgba(0.25, 0.25, 0.25));
    panel->addSubview(heading);
    panel->addSubview(hint);
    card->addSubview(panel);
    // The client owns the card and the card owns this handler; a strong capture would keep both
    // alive in a cycle.
    std::weak_ptr<AdMediationClient> weak = weak_from_this();
    card->addTarget(
        [weak](Control&) {
            if (auto client = weak.lock())
                client->closeCard();
        },
        ControlEventTouchUpInside);
    m_card = card;
    parent->addSubview(card);
}

void AdMediationClient::closeCard()
{
    if (!m_card)
        return;
    // Emptying m_card first makes a nested call return early and lets the delegate present a new
    // ad from the dismissal event.
    auto card = std::move(m_card);
    card->removeFromSuperview();
    // A tap closes the card from inside its own touch handling: it is let go on the next turn.
    RunLoop::main().performOnMain([card] {});
    if (auto listener = delegate())
        listener->adDismissesFullScreen();
}

} // namespace tessaly
