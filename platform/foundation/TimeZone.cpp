/*
 * Turns instants in seconds since 1970 into the device's local time; the offset query and the text
 * query share one conversion through localtime_r, and give 0 or an empty string when it fails.
 */
#include "foundation/TimeZone.h"

#include <cmath>
#include <ctime>
#include <mutex>

namespace tessaly {

namespace {

// localtime_r does not re-read TZ by itself in glibc, but the first use must: tzset() once.
std::once_flag& firstRead()
{
    static std::once_flag flag;
    return flag;
}

bool toLocal(double secondsSince1970, std::tm& out)
{
    std::call_once(firstRead(), [] { tzset(); });
    if (!std::isfinite(secondsSince1970))
        return false;
    // Floor keeps instants before 1970 in the right second: -0.5 becomes -1, where a plain cast
    // would give 0.
    const auto seconds = static_cast<std::time_t>(std::floor(secondsSince1970));
    return localtime_r(&seconds, &out) != nullptr;
}

} // namespace

long TimeZone::secondsFromGMT(double secondsSince1970)
{
    std::tm local {};
    if (!toLocal(secondsSince1970, local))
        return 0;
    return local.tm_gmtoff;
}

void TimeZone::reset()
{
    tzset();
}

std::string TimeZone::localTimeText(double secondsSince1970, const char* format)
{
    std::tm local {};
    if (!format || !toLocal(secondsSince1970, local))
        return {};
    char buffer[256];
    // strftime returns 0 when the text does not fit the 256 bytes, so the result is then empty.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

} // namespace tessaly
