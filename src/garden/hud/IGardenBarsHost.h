#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// What the garden's top and bottom bars ask of the rest of the program: the main view
// controller's flags and zoom, the world's sounds, the scene coordinator's panels, the device's
// name, the garden's buildings, and the social side (message count, whose garden shows), which
// lands in its own subsystem. The game's session gives its own; without one the bars
// ask nothing and count nothing.
class IGardenBarsHost {
public:
    // Whose garden is shown (the social manager's garden-ownership state).
    static constexpr int kOwnGarden = 60001;
    static constexpr int kNeighbourGarden = 60002;
    static constexpr int kSwitchingGarden = 60003;

    // A placed building as the reputation overlay counts it.
    struct Building {
        bool hasController = false;
        int activeState = 1; // 0 under construction
        std::int32_t reputation = 0; // of its definition
    };

    virtual ~IGardenBarsHost() = default;

    virtual bool isTutorialMode() const = 0;
    virtual bool iPad() const = 0;
    virtual void zoom(float scale) = 0;
    virtual void playSound(const std::string& sound) = 0;
    // The scene coordinator: the building drawer on a tab bit, the scene selection.
    virtual void launchBuldingPanel(int tab) = 0;
    virtual void startSelectPanel() = 0;
    virtual std::string deviceName() const = 0;
    virtual std::vector<Building> placedBuildings() const = 0;
    // The friend model's pending messages and the social manager's ownership state.
    virtual int getMessagesCount() const = 0;
    virtual int gardenOwnershipState() const = 0;

    // The current game session's host.
    static std::shared_ptr<IGardenBarsHost> installed();
};

} // namespace tessaly
