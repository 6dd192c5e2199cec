#pragma once

namespace tessaly {

class Control;

// Told when the bottom bar's back button takes the player home from a neighbour's garden.
class ISOBottomHudDelegate {
public:
    virtual ~ISOBottomHudDelegate() = default;
    virtual void handleEvents(Control* sender) = 0;
};

} // namespace tessaly
