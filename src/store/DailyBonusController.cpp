#include "store/DailyBonusController.h"

#include <utility>

namespace tessaly {

DailyBonusController::DailyBonusController(NewsPaperStripContext context)
    : m_context(std::move(context))
{
}

void DailyBonusController::dailyBonusInit() { }

bool DailyBonusController::collectDailyBonusTile(int)
{
    return false;
}

} // namespace tessaly
