#pragma once

#include "server/vo/GameRulesVO.h"

#include <filesystem>

namespace tessaly {

class CrashReporter;
class UserDefaults;

// What the program does inside a crash: write the trace lines still waiting for the log file,
// dump the newest trace lines into "LastCrashLogfile.txt" and, when crash logging is asked for,
// leave the marker that starts the logger at the next launch. It runs in the signal handler, so
// everything it needs (both paths and the user default) is prepared beforehand, and it calls only
// open, write and close.
class CrashCallback {
public:
    static constexpr const char* kCrashLogFileName = "LastCrashLogfile.txt";
    static constexpr const char* kStartLoggingMarker = "StartLoggingForCrash.txt";
    static constexpr long kRingDumpBytes = 20480;

    // Fixes both paths in the caches folder and gives the reporter the callback.
    static void install(CrashReporter& reporter, const std::filesystem::path& cachesFolder);
    // Reads "EnableLoggingForCrash" now; called at launch and whenever the rules may have changed it.
    static void refresh(const UserDefaults& defaults);
    static bool logsNextLaunch();

    // The callback itself (also called directly by tests).
    static void run(void* context);
};

} // namespace tessaly
