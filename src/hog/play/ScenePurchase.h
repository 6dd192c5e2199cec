#pragma once

#include "foundation/Value.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"

#include <memory>
#include <string>

namespace tessaly {

class BasePanel;

class ActionManagerDelegate;
class MissionVO;

// The gold purchase both lock popups make: the gold check with its shortage popup, the busy
// overlay over the popup layer, the shop call (action 6, kind "6") and the unlock it records.
class ScenePurchase {
public:
    static constexpr int kActionId = 6;

    // False (with the shortage popup shown) when the player's gold does not reach the price.
    // Each step acts in the game, and on the view manager, of the lock popup that asks.
    static bool start(const BasePanel& from, const MissionVO& mission, std::weak_ptr<ActionManagerDelegate> delegate,
        int overlayTag, const std::string& source, bool withSourceMission);
    static void removeOverlay(const BasePanel& from, int overlayTag);
    // The mission joins the unlocked items ("SceneUnlocked" refreshes the chapters).
    static void recordUnlock(const BasePanel& from, const MissionVO& mission);
};

} // namespace tessaly
