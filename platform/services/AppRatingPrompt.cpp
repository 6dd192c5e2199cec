/*
 * Counts uses and events in the user defaults and, once the thresholds are met, puts a rating
 * question to the player. A due question passes through a queue shared with other callers'
 * questions, which a repeating one-second timer drains while no popup is shown. The answer is
 * stored and decides whether the question can come due again.
 */
#include "services/AppRatingPrompt.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "window/Application.h"

namespace tessaly {

// Created through make_shared because the queue, the timer and the alert all use weak_from_this(),
// which would be empty for an object without a shared owner.
std::shared_ptr<AppRatingPrompt> AppRatingPrompt::sharedPrompt()
{
    static auto prompt = std::make_shared<AppRatingPrompt>();
    return prompt;
}

std::shared_ptr<UserDefaults> AppRatingPrompt::defaults() const
{
    return UserDefaults::standardUserDefaults();
}

void AppRatingPrompt::countUse()
{
    auto store = defaults();
    // The first-use date is written once and later uses leave it alone, as the day threshold is
    // measured from it.
    if (!store->contains(kFirstUseDateKey))
        store->setDate(RunLoop::main().now(), kFirstUseDateKey);
    store->setInteger(store->integerForKey(kUseCountKey) + 1, kUseCountKey);
    store->synchronize();
}

void AppRatingPrompt::appLaunched(bool canPrompt)
{
    countUse();
    promptIfDue(canPrompt);
}

void AppRatingPrompt::appEnteredForeground(bool canPrompt)
{
    countUse();
    promptIfDue(canPrompt);
}

void AppRatingPrompt::userDidSignificantEvent(bool canPrompt)
{
    auto store = defaults();
    store->setInteger(store->integerForKey(kSignificantEventCountKey) + 1, kSignificantEventCountKey);
    store->synchronize();
    promptIfDue(canPrompt);
}

bool AppRatingPrompt::usageThresholdsMet() const
{
    auto store = defaults();
    auto firstUse = store->dateForKey(kFirstUseDateKey);
    // Compares elapsed seconds, not calendar days: 3 days means 259200 seconds since the first
    // use.
    if (!firstUse || RunLoop::main().now() - *firstUse < m_thresholds.days * 86400.0)
        return false;
    return store->integerForKey(kUseCountKey) >= m_thresholds.launches;
}

bool AppRatingPrompt::ratingConditionsHaveBeenMet() const
{
    auto store = defaults();
    if (store->boolForKey(kRatedKey) || store->boolForKey(kDeclinedKey))
        return false;
    double now = RunLoop::main().now();
    if (!usageThresholdsMet())
        return false;
    if (store->integerForKey(kSignificantEventCountKey) < m_thresholds.significantEvents)
        return false;
    // A reminder request adds a wait on top of the other thresholds; with reminderDays 1 it ends
    // 86400 seconds after the request.
    if (auto reminder = store->dateForKey(kReminderRequestDateKey))
        return now - *reminder >= m_thresholds.reminderDays * 86400.0;
    return true;
}

void AppRatingPrompt::promptIfDue(bool canPrompt)
{
    if (!canPrompt || visibleAlert() || m_promptWaiting || !ratingConditionsHaveBeenMet())
        return;
    // Stops later events from queueing a second question. It must be set before the call below,
    // which may run the question at once and clear it.
    m_promptWaiting = true;
    whenNoPopupShown([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->showIfStillDue();
    });
}

void AppRatingPrompt::showIfStillDue()
{
    m_promptWaiting = false;
    // Checked again because the answer or the counts may have changed while the question waited.
    if (visibleAlert() || !ratingConditionsHaveBeenMet())
        return;
    // The button order must match Answer: cancel is 0, rate 1, remind 2.
    auto alert = AlertView::create(
        m_texts.title, m_texts.message, weak_from_this(), m_texts.cancel, { m_texts.rate, m_texts.remind });
    m_alert = alert;
    alert->show();
}

void AppRatingPrompt::whenNoPopupShown(std::function<void()> ask, bool checkNow)
{
    if (!ask)
        return;
    // Runs at once only if nobody is queued, so a new question cannot overtake older ones.
    if (checkNow && m_waiting.empty() && !popupShown()) {
        ask();
        return;
    }
    m_waiting.push_back(std::move(ask));
    // A timer left from a different main run loop does not count; a new one is then scheduled on
    // the current loop.
    if (m_waitTimer && m_waitTimer->isValid() && m_waitLoop == &RunLoop::main())
        return;
    m_waitLoop = &RunLoop::main();
    m_waitTimer = RunLoop::main().scheduleTimer(1.0, true, [weak = weak_from_this()](Timer&) {
        if (auto self = weak.lock())
            self->askWaiting();
    });
}

void AppRatingPrompt::cancelWaiting()
{
    m_waiting.clear();
    m_promptWaiting = false;
    if (m_waitTimer && m_waitLoop == &RunLoop::main())
        m_waitTimer->invalidate();
    m_waitTimer.reset();
    m_waitLoop = nullptr;
}

void AppRatingPrompt::askWaiting()
{
    // One question at a time: the next waits until the one just asked is answered.
    while (!m_waiting.empty() && !popupShown()) {
        auto ask = std::move(m_waiting.front());
        // Removed before it runs, since the question may itself queue another or cancel the rest.
        m_waiting.erase(m_waiting.begin());
        ask();
    }
    if (m_waiting.empty() && m_waitTimer) {
        m_waitTimer->invalidate();
        m_waitTimer.reset();
    }
}

void AppRatingPrompt::alertViewClickedButtonAtIndex(AlertView&, int buttonIndex)
{
    auto store = defaults();
    switch (buttonIndex) {
    case Rate:
        store->setBool(true, kRatedKey);
        Application::shared().openURL(m_storeAddress);
        break;
    case RemindLater: store->setDate(RunLoop::main().now(), kReminderRequestDateKey); break;
    default: store->setBool(true, kDeclinedKey); break;
    }
    store->synchronize();
}

} // namespace tessaly
