#pragma once

#include <cmath>
#include <limits>

namespace tessaly {

// AMF dates are milliseconds since 1970; Value keeps seconds. The way back picks the millisecond
// value that divides to exactly the seconds held, preferring a whole number, so a decoded date
// encodes to the bytes it came from.
class AmfDate {
public:
    static double toSeconds(double milliseconds) { return milliseconds / 1000.0; }

    static double toMilliseconds(double seconds)
    {
        const double m = seconds * 1000.0;
        if (std::isnan(seconds))
            return m;
        const double whole = std::nearbyint(m);
        if (whole / 1000.0 == seconds)
            return whole;
        if (m / 1000.0 == seconds)
            return m;
        double up = m, down = m;
        for (int i = 0; i < 4; ++i) {
            up = std::nextafter(up, std::numeric_limits<double>::infinity());
            if (up / 1000.0 == seconds)
                return up;
            down = std::nextafter(down, -std::numeric_limits<double>::infinity());
            if (down / 1000.0 == seconds)
                return down;
        }
        return m;
    }
};

} // namespace tessaly
