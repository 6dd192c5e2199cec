#include "foundation/FloorSession.h"

#include "foundation/BuildInfo.h"
#include "foundation/ConsoleLog.h"

#include <cstdlib>
#include <string>

namespace tessaly {

void reportNoOpenSession(const char* asked)
{
    ConsoleLog::error(std::string("no game is open: ") + asked + " answers nothing");
    // A developer build stops where an object forgot the session that made it.
    if (isDeveloperBuild())
        std::abort();
}

} // namespace tessaly
