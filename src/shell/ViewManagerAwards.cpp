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

} // namespace tessaly
