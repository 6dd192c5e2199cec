#include "foundation/BuildInfo.h"

// Present only in a program linked with the AddressSanitizer runtime.
extern "C" void __asan_init() __attribute__((weak));

namespace tessaly {

bool isDeveloperBuild()
{
#ifdef TESSALY_DEVELOPER_BUILD
    return true;
#else
    return false;
#endif
}

bool isSanitizerBuild()
{
    return __asan_init != nullptr;
}

} // namespace tessaly
