#pragma once

#include "shell/ViewManager.h"
#include "store/NewsPaperStripContext.h"
#include "ui/ViewController.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class DailyBonusTile;

// The newspaper's five-day daily-bonus strip: the streak and whether today's day is ready, the
// status of each day's tile, and the app-rating question it asks of a returning player (which
// waits until the newspaper has closed: DailyBonusRatingPrompt). The view
// ("DailyBonusView") loads on first use and builds the strip; dailyBonusInit() builds it again
// from the player model (the foreground refresh).
class DailyBonusController : public ViewController {
public:
    static constexpr const char* kLayoutName = "DailyBonusView";
    static constexpr const char* kPanelName = "DailyBonusView";
    static constexpr const char* kTextClass = "NewspaperPopup";
    static constexpr double kMysteryFontSize = 10;
    // A day may be collected once more than 23 hours have passed since the last; from 47 hours on
    // the streak falls back to its first day.
    static constexpr std::int64_t kNextDaySeconds = 82800;
    static constexpr std::int64_t kMissedDaySeconds = 169200;
    static constexpr int kDays = 5;

    enum Status {
        STATUS_COMPLETED = 0,
        STATUS_READY_TO_BE_COLLECTED = 1,
        STATUS_COLLECT_TOMORROW = 2,
        STATUS_DAYS_LEFT = 3,
        STATUS_MYSTERY_LOCKED = 4,
        STATUS_MYSTERY_UNLOCKED = 5,
        STATUS_MYSTERY_LOCKED_COLLECT = 6,
    };
    using Statuses = std::array<int, kDays>;

    struct Readiness {
        int streak = 0;
        bool ready = false;
    };

    explicit DailyBonusController(NewsPaperStripContext context);
    ~DailyBonusController() override;

    // The readiness rule over the streak s, the last collection t and the last login L (server
    // seconds, compared as signed 32-bit numbers).
    static Readiness readiness(std::int32_t streak, std::int32_t stamp, std::int32_t lastLogin);
    // Days until the day at `index` (0 to 4) can be collected.
    static int daysUntil(int index, int streak, bool ready) { return (ready ? 0 : 1) + index - streak; }
    // The five days' statuses for a streak and its readiness.
    static Statuses statusesFor(int streak, bool ready);

    // Reads the player model, applies the readiness rule and builds the strip.
    void dailyBonusInit();
    // Chooses the statuses, shows the rating prompt when due, rebuilds the tiles.
    void initialize();
    void initDailyBonusTiles();
    void clearSubviewOfBonusTiles();
    static void removeSubViewWithTag(int tag, View* superView);
    void updateTileStatus(int status, int index);
    // The console's cheat: the tile of the day (1-based) shows itself collected and its popup;
    // false when there is no such tile.
    bool collectDailyBonusTile(int day);

    // ---- The rating prompt
    // Due for a returning player (streak above 0) who has used the game for the rules' days and
    // launches (the app-rating prompt's counts) while the caches hold no "rating.txt".
    static bool isRatingDue(int streak);
    // Asks the question, which opens once no popup is shown.
    void showRatingPrompt();

    const NewsPaperStripContext& context() const { return m_context; }
    int bonusStreak = 0;
    bool dailyBonusReadyToBeCollected = false;
    std::vector<std::shared_ptr<DailyBonusTile>> dailyBonusTiles;
    Statuses statuses {};
    std::array<std::shared_ptr<View>, kDays> dailyBonus {};

protected:
    void viewDidLoad() override;

private:
    std::string daysText(int left) const;

    NewsPaperStripContext m_context;
};

} // namespace tessaly
