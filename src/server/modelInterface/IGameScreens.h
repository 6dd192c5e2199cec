#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

// What the player, mission and text models ask of the application shell and the garden's bars
// (subsystems 4, 8 and 12): the tutorial flag, the popup queue, the top bar's refreshes, the
// newspaper's daily bonus and the rating prompt.
class IGameScreens {
public:
    virtual ~IGameScreens() = default;

    // The main view controller's tutorial flag.
    virtual bool isTutorialMode() const = 0;
    // The view manager's queue: shown after the popups before it have closed.
    virtual void addQueuedPopup(const std::string& className, const Value& data) = 0;
    // Shown only while a hidden-object scene is on screen; otherwise nothing happens.
    virtual void showPopupInOnlyHogMode(const std::string& className, const Value& data) = 0;
    virtual bool isPopupVisible(const std::string& className) const = 0;
    // The garden's top bar: everything (name, counters), or the reputation display only.
    virtual void updateISOTopHud() = 0;
    virtual void updateReputation() = 0;
    // The newspaper popup's daily bonus recomputes itself from the player model.
    virtual void dailyBonusInit() = 0;
    // The rating prompt counts a significant event.
    virtual void userDidSignificantEvent() = 0;
};

} // namespace tessaly
