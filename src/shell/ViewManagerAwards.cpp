/*
 * Puts floating award texts on the screen by two paths. An award is queued first and becomes an
 * effect in the queued-popup layer later, while a received notice skips the queue and goes
 * straight into the popup layer. Either way the effect gets its texts and types before its
 * animation starts.
 */
#include "shell/ViewManager.h"
#include "shell/effects/AwardEffect.h"

namespace tessaly {

void ViewManager::addToAwardEffectQueueWithTimeDelay(
    int delay, Point at, const std::string& message, int awardEffect, int icon, bool isISO)
{
    m_awardEffectQueue.addToQueue(delay, at, message, awardEffect, icon, isISO);
}

void ViewManager::showAwardEffect(const AwardEffectQueueObject& entry)
{
    if (!m_queuedPopupLayer)
        return;
    auto effect = AwardEffect::initWithPoint({ entry.screenX, entry.screenY });
    effect->topString = entry.message;
    effect->setTopInfoType(entry.type);
    effect->setTopIconType(entry.typeIcon);
    m_queuedPopupLayer->addSubview(effect);
    effect->startAnimation();
}

void ViewManager::showReceivedNotice(const std::string& title, const std::string& what)
{
    if (!m_popupLayer)
        return;
    const Rect bounds = m_popupLayer->bounds();
    // Half of each bound is the middle: a 1024 by 768 layer gives (512, 384).
    auto notice = AwardEffect::initWithPoint({ bounds.size.width / 2, bounds.size.height / 2 });
    notice->topString = title;
    notice->setTopInfoType(2);
    notice->middleString = what;
    notice->setMiddleInfoType(1);
    m_popupLayer->addSubview(notice);
    notice->startAnimation();
}

} // namespace tessaly
