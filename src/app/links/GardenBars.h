#pragma once

#include <memory>
#include <vector>

namespace tessaly {

class View;

// The garden's top and bottom bars as the rest of the game reaches them: the garden, the
// placement, the scene coordinator, the models, the view manager and the application delegate
// all come through here, so the bars join in one place.
class GardenBars {
public:
    // The top bar's refresh of every part, at the end of start-up and on a garden-name change.
    static void updateISOTopHud();
    // The top bar's reputation label and bar, then its gain overlay.
    static void updateReputation();
    // The top bar's overlay of the reputation the buildings under construction will bring.
    static void updateReputationGainWithAddedValue();
    static void updateMessageCountInBottomHud();
    static void showBottomHud();
    static void hideBottomHud();
    // Both bars back over the garden after a scene.
    static void showGardenBars();
    // The energy-full reminder, scheduled on going inactive.
    static void initiateEnergyLocalNotification();
    // The views the coordinator puts on the garden layer, and those the view manager brings to
    // the front, in order.
    static std::shared_ptr<View> topHudView();
    static std::shared_ptr<View> bottomHudView();
    static std::vector<View*> hudViews();
};

} // namespace tessaly
