#pragma once

#include "garden/world/IGardenStartup.h"

namespace tessaly {

// The least garden builder until the garden's editing lands: sizes the ground and creates each
// placed building of the player model in the program's world, showing its finished art.
class GardenStartup : public IGardenStartup {
public:
    // The ground until the garden's expansions are read: the placed buildings' extent.
    static constexpr int kMinGridSide = 6;
    static constexpr int kMaxGridSide = 64;

    void showUserBuilding() override;
    int buildingsShown() const { return m_shown; }

private:
    int m_shown = 0;
};

} // namespace tessaly
