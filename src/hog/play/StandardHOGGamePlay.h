#pragma once

#include "hog/play/FinalScorePanelController.h"
#include "hog/play/GamePlayInterface.h"

#include <vector>

namespace tessaly {

class Button;
class ItemVO;

// Game mode 1: six item buttons name the sought items; a tap on a listed item's clip scores it,
// flies the clip into its button and refills the slot from the waiting items. The play ends when
// every slot holds a dummy.
class StandardHOGGamePlay : public GamePlayInterface {
public:
    static constexpr const char* kBottomHudPanel = "HogBottomHud";
    static constexpr const char* kItemTextKey = "beginner";
    static constexpr const char* kFlipSound = "PanelFlip";
    static constexpr const char* kFlightKey = "moveTheSquare";
    static constexpr const char* kFlipAnimation = "fadeIn";
    static constexpr const char* kTutorialClip = "biplane";
    static constexpr double kSaveDelay = 2.0;
    static constexpr double kFlightSeconds = 1.0;
    static constexpr double kFlipSeconds = 1.0;
    static constexpr double kButtonRowOffset = 650;
    static constexpr int kSlotCount = 6;

    explicit StandardHOGGamePlay(std::weak_ptr<ViewManager> views);
    ~StandardHOGGamePlay() override;

    void initializeView() override;
    void updateBottomHud() override;
    void objectFoundInstance(const std::string& name, const std::shared_ptr<MovieClip>& clip, int x, int y) override;
    void showSceneComplete(const Value& dataVO) override;

    // Every touchable clip of a sought or waiting item; the sought ones take taps.
    void setValidMovieClips();
    void animateView(const std::shared_ptr<MovieClip>& clip, int x, int y, int slot);
    // An item still to be found that stands on a found one (a cup on its tray) stays in the scene
    // where it is drawn instead of flying off with its holder.
    void keepSoughtItemsInPlace(MovieClip& found) const;
    void flipButton(int slot);
    void updateBottomHudButtons(int slot);
    std::shared_ptr<Button> getSelectedButtonInstance(int slot) const;

    std::int32_t matchedButton = 0;
    // Matched finds so far.
    std::int32_t objectFound = 0;
    std::vector<std::shared_ptr<MovieClip>> validMovieClips;
    // The play's items: finds + listed items that are not dummies + waiting items.
    std::int32_t totalItems = 0;

    // Flights started by all plays since start-up (their animation keys).
    static int flightCounter();

protected:
    // The found counters of both bars.
    virtual void updateCounters();
    // Every slot a dummy: the play is over.
    virtual void listEnded();
    // Whether a tap is handed on to matching (blitz blocks taps once its clock ran out).
    virtual bool acceptsTaps() const { return true; }
    // The item text of a button.
    std::string itemTitle(const ItemVO& item) const;
    // The next waiting item, in the scene record's order; none when the table is empty.
    std::shared_ptr<ItemVO> takeNextWaitingItem() const;

private:
    void flightDidStop(const std::shared_ptr<MovieClip>& clip, int slot);

    std::vector<std::pair<std::weak_ptr<MovieClip>, std::string>> m_flights;
};

} // namespace tessaly
