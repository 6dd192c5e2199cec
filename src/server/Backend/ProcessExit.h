#pragma once

#include <functional>

namespace tessaly {

// Why a fatal popup ends the process. Each cause has its own non-zero exit status, so that
// scripts and tests can tell them apart.
enum class FatalCause {
    ConnectionError, // status 3
    LoadingFailed, // status 4
    ServiceFailure, // status 5 (including "Multiple Game Sessions Detected")
    ForcedRestart, // status 6
    IdentityChanged, // status 0: a developer switched the request identity; the next start uses it
};

// Ending the process on the dismissal of a fatal popup. Tests install a hook that records the
// status instead of exiting.
class ProcessExit {
public:
    using Hook = std::function<void(int status)>;

    static int statusFor(FatalCause cause);
    // Calls the hook with the cause's status; without a hook, saves the user defaults, flushes the
    // standard streams and ends the process with it at once, destroying nothing.
    static void end(FatalCause cause);
    // Installs `hook` and returns the previous one; an empty hook restores exiting.
    static Hook setHook(Hook hook);
};

} // namespace tessaly
