#pragma once

#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class View;

// What the ad-mediation client asks of its delegate and tells it. The questions are asked when an
// ad is precached or shown; the events come in the order the client meets them.
class AdMediationDelegate {
public:
    virtual ~AdMediationDelegate() = default;

    // ---- Questions
    virtual std::string publisherId() = 0;
    virtual std::string zone() = 0;
    // The view full-screen ads are presented over; none: the ad is not presented.
    virtual std::shared_ptr<View> viewControllerForModalPresentation() = 0;
    virtual Value publisherTargeting() = 0;
    virtual Value creativeParameters() = 0;
    virtual float defaultSessionLife() = 0;
    virtual int interfaceOrientation() = 0;
    virtual bool respondsToInterfaceOrientation() = 0;

    // ---- Events
    virtual void adLoaded(bool interstitial) = 0;
    virtual void adPrecached() = 0;
    virtual void adLoadFailed() = 0;
    virtual void adThrottled() = 0;
    virtual void adPresentsFullScreen() = 0;
    virtual void adDismissesFullScreen() = 0;
};

// The ad-mediation client's manager as this program has it: no ad network is reached. A precache
// succeeds at once (a stand-in ad is held); showing presents that ad as a full-screen card over
// the delegate's view, which a tap closes. The next load can be made to fail or be throttled
// (a script step, a test), which answers that load and is then forgotten. Main thread only.
class AdMediationClient : public std::enable_shared_from_this<AdMediationClient> {
public:
    enum class Outcome { Loaded, Failed, Throttled };
    static constexpr const char* kCardAccessibilityId = "adCard";
    static constexpr int kCardTag = 7373001;

    static std::shared_ptr<AdMediationClient> makeWithDelegate(std::weak_ptr<AdMediationDelegate> delegate);

    // Asks for an ad to be held ready.
    void precacheAd();
    // Shows (refreshes) an ad: loads one when none is held, then presents it.
    void showAd();
    // The words the stand-in card shows (its heading and the hint that a tap closes it).
    void setCardTexts(std::string heading, std::string hint)
    {
        m_heading = std::move(heading);
        m_hint = std::move(hint);
    }
    // The delegate hears nothing more.
    void detachDelegate() { m_delegate.reset(); }
    bool hasDelegate() const { return !m_delegate.expired(); }

    // The outcome of the next load of every client (one load only).
    static void setNextLoadOutcome(Outcome outcome);
    static std::optional<Outcome> nextLoadOutcome();
    static std::optional<Outcome> outcomeFromWord(const std::string& word);

    // What this client did: loads asked, ads presented, and the card on screen.
    int loadsAsked() const { return m_loads; }
    int presentedCount() const { return m_presented; }
    bool holdsAd() const { return m_held; }
    const std::shared_ptr<View>& card() const { return m_card; }
    // Closes the card as a tap on it does.
    void closeCard();
    // What the last load asked: publisher, zone, session life and orientation.
    const Value& lastQuestions() const { return m_lastQuestions; }

private:
    AdMediationClient() = default;
    // Answers whether an ad is now held.
    bool load(bool forShowing);
    void present();
    std::shared_ptr<AdMediationDelegate> delegate() const { return m_delegate.lock(); }

    std::weak_ptr<AdMediationDelegate> m_delegate;
    bool m_held = false;
    int m_loads = 0;
    int m_presented = 0;
    std::shared_ptr<View> m_card;
    Value m_lastQuestions;
    std::string m_heading = "AD";
    std::string m_hint = "x";
};

} // namespace tessaly
