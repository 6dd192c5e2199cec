#pragma once

#include "store/NewsPaperStripContext.h"
#include "ui/ViewController.h"

namespace tessaly {

// The newspaper's five-day daily-bonus strip.
class DailyBonusController : public ViewController {
public:
    explicit DailyBonusController(NewsPaperStripContext context);

    // Recomputes the streak and rebuilds the tiles from the player model (the foreground refresh).
    void dailyBonusInit();
    // The console's cheat: the tile of the day (1-based) is marked collected and shows its popup;
    // false when there is no such tile.
    bool collectDailyBonusTile(int day);

    const NewsPaperStripContext& context() const { return m_context; }

private:
    NewsPaperStripContext m_context;
};

} // namespace tessaly
