#pragma once

namespace tessaly {

// The garden's building upgrade call as other subsystems run it by name through the action
// manager: the scene coordinator's finish of every construction for gold.
struct IMuseumUpgradeDecoration {
    static constexpr const char* kClassName = "MuseumUpgradeDecoration";
    // The placed buildings' mdids, and the finish-now switch.
    static constexpr const char* kMdidsKey = "mdids";
    static constexpr const char* kBoolKey = "bool";
};

} // namespace tessaly
