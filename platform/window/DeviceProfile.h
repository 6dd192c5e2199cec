#pragma once

#include "ui/Geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The device screen a run pretends to be: its size in points (landscape) and its scale.
struct DeviceProfile {
    std::string name;
    Size points;
    double scale = 1;
    bool isPad = false;

    int pixelWidth() const { return static_cast<int>(points.width * scale); }
    int pixelHeight() const { return static_cast<int>(points.height * scale); }

    static DeviceProfile pad() { return { "ipad", { 1024, 768 }, 1, true }; }
    static DeviceProfile phoneRetina() { return { "phone", { 480, 320 }, 2, false }; }
    static DeviceProfile phone() { return { "phone1x", { 480, 320 }, 1, false }; }
    // "ipad", "phone" (scale 2) or "phone1x".
    static std::optional<DeviceProfile> named(std::string_view name);
};

} // namespace tessaly
