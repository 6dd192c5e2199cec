#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaly {

// Catches fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP) and writes a report
// with the signal, the faulting address, the instruction pointer and a backtrace into the
// reports folder, then runs the program's crash callback and lets the signal end the process.
// The next start finds the report pending, loads it and purges it.
//
// Everything done inside the handler is async-signal-safe: open/write/rename/close on paths
// prepared at enable(), hand-formatted numbers, and backtrace_symbols_fd (backtrace() is called
// once at enable() so that the unwinder is loaded before any crash).
class CrashReporter {
public:
    // Runs inside the signal handler: it may use only async-signal-safe calls.
    using Callback = void (*)(void* context);

    static constexpr const char* kReportFileName = "PendingCrashReport.txt";

    static CrashReporter& sharedReporter();

    // Where reports are written and found; the caches folder of the application home by default.
    void setReportsFolder(std::filesystem::path folder);
    std::filesystem::path pendingReportPath() const;

    void setCrashCallback(Callback callback, void* context);

    // Loads the unwinder the handler's backtrace needs. Its loading takes the dynamic loader's
    // lock, which a thread loading a large library (the graphics driver) holds for a long time:
    // a program calls this before it starts such threads, and enable() then finds it loaded.
    static void loadUnwinder();
    // Installs the handlers (once per process; a second call only refreshes the paths).
    Status enable();
    bool isEnabled() const { return m_enabled; }
    // Puts the previous handlers back (tests).
    void disable();

    bool hasPendingCrashReport() const;
    Result<std::vector<std::uint8_t>> loadPendingCrashReportData() const;
    Status purgePendingCrashReport();

private:
    CrashReporter() = default;
    std::filesystem::path m_folder;
    bool m_enabled = false;
};

} // namespace tessaly
