#pragma once

#include <string>

namespace tessaly {

// The device's local time zone. The C library reads the zone (TZ or /etc/localtime) once and
// keeps it; reset() makes it read again, as the game does after the user changed zones.
class TimeZone {
public:
    // Seconds east of UTC at the given instant (daylight saving applies), in the local zone.
    static long secondsFromGMT(double secondsSince1970);
    // Forgets the cached zone; the next call reads TZ / the system zone again.
    static void reset();
    // The instant as local time text with strftime's format, e.g. "2011-03-01 09:30:00".
    static std::string localTimeText(double secondsSince1970, const char* format = "%Y-%m-%d %H:%M:%S");
};

} // namespace tessaly
