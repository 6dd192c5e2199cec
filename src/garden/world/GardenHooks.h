#pragma once

#include "foundation/MemberList.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tessaly {

class DecorationVO;
class IBuildingGamePlayController;
class MuseumDecorationVO;
class World;

// The neighbours the garden builder reaches outside its subsystem. Each may be empty: an empty
// hook does nothing (or answers its documented default). The composition root fills them; tests
// fill them with recorders.
struct GardenHooks {
    // The world to build into; null: nothing is built. Default: the program's world once it has
    // a main view.
    std::function<World*()> world;
    // The Info.plist switch "MainApp"; the main bundle's when empty.
    std::function<bool()> mainApp;
    // The edit-mode state machine: back to normal mode, and its upgrade tooltips.
    std::function<void()> resetForNeighborVisiting;
    std::function<void(bool)> showAllUpgradeTooltips;
    // The mode selector views (tag 3003) leave the garden layer.
    std::function<void()> removeModeSelector;
    // The main view controller: start-up still running (quests refresh later), tutorial.
    std::function<bool()> isSystemReady;
    std::function<void()> refreshQuestsLater;
    std::function<bool()> isTutorialMode;
    std::function<void()> refreshQuests;
    // The social layer's garden ownership state and its end of a garden switch.
    std::function<void(int)> setGardenOwnership;
    std::function<void()> gardenSwitchCompleted;
    // The top bar's reputation gain.
    std::function<void()> updateReputationGain;
    // The game-play controller of a piece (wonder or not); empty: a controller that shows the
    // finished art until the construction timers land.
    std::function<std::shared_ptr<IBuildingGamePlayController>(
        const std::shared_ptr<DecorationVO>&, const std::shared_ptr<MuseumDecorationVO>&, bool wonder)>
        makeController;

    // Every member, by name: list a new member here too (the composition test checks that the
    // game joins it, and that none is missing from this list).
    void listMembers(MemberList& list) const
    {
        list.required("world", world);
        list.required("mainApp", mainApp);
        list.required("resetForNeighborVisiting", resetForNeighborVisiting);
        list.required("showAllUpgradeTooltips", showAllUpgradeTooltips);
        list.required("removeModeSelector", removeModeSelector);
        list.required("isSystemReady", isSystemReady);
        list.required("refreshQuestsLater", refreshQuestsLater);
        list.required("isTutorialMode", isTutorialMode);
        list.required("refreshQuests", refreshQuests);
        list.required("setGardenOwnership", setGardenOwnership);
        list.required("gardenSwitchCompleted", gardenSwitchCompleted);
        list.required("updateReputationGain", updateReputationGain);
        list.required("makeController", makeController);
    }
};

} // namespace tessaly
