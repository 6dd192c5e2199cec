#pragma once

#include "foundation/Signal.h"
#include "hog/play/FinalScorePanelBlitz.h"
#include "hog/play/StandardHOGGamePlay.h"

namespace tessaly {

class BlitzGameStartPopUp;

// Game mode 5: standard play against the bottom bar's 60-second clock, in a neighbour's garden.
// The start panel starts the clock; the clock's end (or an emptied list) ends the round once,
// and the saved result opens the blitz result panel.
class BlitzHOGGameplay : public StandardHOGGamePlay {
public:
    static constexpr double kTimeOverSaveDelay = 0.1;

    explicit BlitzHOGGameplay(std::weak_ptr<ViewManager> views);
    ~BlitzHOGGameplay() override;

    void initializeView() override;
    void showSceneComplete(const Value& dataVO) override;
    // The bottom bar's clock ran out (the session's blitzClockEnded).
    void GameTimeOver();

    const std::shared_ptr<BlitzGameStartPopUp>& startPopUp() const { return m_startPopUp; }
    // Finds + listed items that are not dummies + waiting items.
    std::int32_t totalObjects() const;

protected:
    void updateCounters() override;
    bool acceptsTaps() const override { return !m_timeOver; }

private:
    std::shared_ptr<BlitzGameStartPopUp> m_startPopUp;
    // Held only while this mode exists: a released round never ends again.
    SignalConnection m_clockEnded;
    bool m_timeOver = false;
};

} // namespace tessaly
