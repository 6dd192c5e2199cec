#pragma once

#include "foundation/Value.h"

#include <string>

namespace tessaly {

// A reminder the program asks the system to show at a time.
struct LocalNotification {
    double fireDate = 0; // wall time, seconds since 1970
    // Empty: the fire date is an absolute instant. Otherwise the zone it was meant in ("local"
    // for the device's), recorded for the program to read back.
    std::string timeZone;
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int applicationIconBadgeNumber = 0;
    Value userInfo;
};

} // namespace tessaly
