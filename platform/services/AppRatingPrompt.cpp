#include "services/AppRatingPrompt.h"

#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "window/Application.h"

namespace tessaly {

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

bool AppRatingPrompt::ratingConditionsHaveBeenMet() const
{
    auto store = defaults();
    if (store->boolForKey(kRatedKey) || store->boolForKey(kDeclinedKey))
        return false;
    double now = RunLoop::main().now();
    auto firstUse = store->dateForKey(kFirstUseDateKey);
    if (!firstUse || now - *firstUse < m_thresholds.days * 86400.0)
        return false;
    if (store->integerForKey(kUseCountKey) < m_thresholds.launches)
        return false;
    if (store->integerForKey(kSignificantEventCountKey) < m_thresholds.significantEvents)
        return false;
    if (auto reminder = store->dateForKey(kReminderRequestDateKey))
        return now - *reminder >= m_thresholds.reminderDays * 86400.0;
    return true;
}

void AppRatingPrompt::promptIfDue(bool canPrompt)
{
    if (!canPrompt || visibleAlert() || !ratingConditionsHaveBeenMet())
        return;
    auto alert = AlertView::create(kTitle, kMessage, weak_from_this(), kCancelButton, { kRateButton, kRemindButton });
    m_alert = alert;
    alert->show();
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
