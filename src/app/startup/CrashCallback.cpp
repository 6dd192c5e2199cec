/*
 * Keeps two file paths and a flag in static storage, so that the crash callback can use them
 * without building a path or reading defaults. Until install fills the paths they are empty, and
 * run skips a file whose path is empty. refresh alone sets the flag, which run and logsNextLaunch
 * read.
 */
#include "app/startup/CrashCallback.h"

#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLogger.h"
#include "services/CrashReporter.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tessaly {

namespace {

constexpr std::size_t kPathBytes = 4096;
char g_crashLogPath[kPathBytes];
char g_markerPath[kPathBytes];
std::atomic<bool> g_enableLogging { false };

void copyPath(char* target, const std::filesystem::path& path)
{
    std::string text = path.string();
    // The terminator counts: 4095 characters fit, 4096 do not. A path that is too long becomes
    // empty rather than cut, since a cut path would name another file.
    if (text.size() + 1 > kPathBytes) {
        target[0] = '\0';
        return;
    }
    std::memcpy(target, text.c_str(), text.size() + 1);
}

} // namespace

void CrashCallback::install(CrashReporter& reporter, const std::filesystem::path& cachesFolder)
{
    copyPath(g_crashLogPath, cachesFolder / kCrashLogFileName);
    copyPath(g_markerPath, cachesFolder / kStartLoggingMarker);
    reporter.setCrashCallback(run, nullptr);
}

void CrashCallback::refresh(const UserDefaults& defaults)
{
    g_enableLogging.store(defaults.boolForKey(GameRulesVO::kEnableLoggingForCrashKey));
}

bool CrashCallback::logsNextLaunch()
{
    return g_enableLogging.load();
}

void CrashCallback::run(void*)
{
    TraceLogger::shared().flushInCrash();
    if (g_crashLogPath[0] != '\0') {
        int fd = ::open(g_crashLogPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            TraceLogger::shared().dumpRingToDescriptor(kRingDumpBytes, fd);
            ::close(fd);
        }
    }
    if (g_enableLogging.load() && g_markerPath[0] != '\0') {
        // Nothing is written, as the file's presence is the whole message.
        int fd = ::open(g_markerPath, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace tessaly
