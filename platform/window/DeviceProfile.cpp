/*
 * Finds a built-in profile by its exact, case-sensitive name; any other name gives nullopt.
 */
#include "window/DeviceProfile.h"

namespace tessaly {

std::optional<DeviceProfile> DeviceProfile::named(std::string_view name)
{
    for (const DeviceProfile& p : { pad(), phoneRetina(), phone() })
        if (p.name == name)
            return p;
    return std::nullopt;
}

} // namespace tessaly
