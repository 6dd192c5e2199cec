#include "server/Backend/ProcessExit.h"

#include "foundation/ConsoleLog.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLogger.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace tessaly {

namespace {

std::mutex& hookMutex()
{
    static std::mutex mutex;
    return mutex;
}

ProcessExit::Hook& hookSlot()
{
    static ProcessExit::Hook hook;
    return hook;
}

} // namespace

int ProcessExit::statusFor(FatalCause cause)
{
    switch (cause) {
    case FatalCause::ConnectionError: return 3;
    case FatalCause::LoadingFailed: return 4;
    case FatalCause::ServiceFailure: return 5;
    case FatalCause::ForcedRestart: return 6;
    case FatalCause::IdentityChanged: return 0;
    }
    return 1;
}

void ProcessExit::end(FatalCause cause)
{
    int status = statusFor(cause);
    Hook hook;
    {
        std::lock_guard lock(hookMutex());
        hook = hookSlot();
    }
    if (hook) {
        hook(status);
        return;
    }
    ConsoleLog::info("Ending the process with status " + std::to_string(status));
    // What must outlive the process is saved here: the user defaults (every other file the game
    // keeps is written when it changes), the trace lines still waiting and what the standard streams
    // still buffer.
    UserDefaults::standardUserDefaults()->synchronize();
    TraceLogger::shared().flush();
    std::fflush(nullptr);
    // Then the process ends without destroying anything: std::exit would run the static
    // destructors in an order nobody chose (a singleton's destructor calling a notification centre
    // already gone) while the URL loader's, the GL driver's and the workers' threads still run.
    _exit(status);
}

ProcessExit::Hook ProcessExit::setHook(Hook hook)
{
    std::lock_guard lock(hookMutex());
    Hook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

} // namespace tessaly
