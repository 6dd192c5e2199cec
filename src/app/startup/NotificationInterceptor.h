#pragma once

#include "BITracker/PerformanceDelegate.h"

#include <string_view>

namespace tessaly {

class NotificationCenter;

// Traces every notification posted on a centre: its name at verbose level, except the tracker's
// frame counter, which posts every frame. Installed once at launch.
class NotificationInterceptor {
public:
    static void setupNotificationInterceptor(NotificationCenter& center);
    // Whether a post of this name is traced (the silent name compared without regard to case).
    static bool isTraced(std::string_view name);
};

} // namespace tessaly
