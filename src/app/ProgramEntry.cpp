#include "app/ProgramEntry.h"

#include "app/startup/CrashCallback.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "server/Logger/TraceLog.h"

namespace tessaly {

namespace {

// The console's lines join the trace log at the matching level, debug as its most detailed one.
void recordConsoleInTraceLog()
{
    ConsoleLog::setRecorder([](LogLevel level, const std::string& text) {
        const int traceLevel = level == LogLevel::Error ? kTraceErr
            : level == LogLevel::Warning                ? kTraceWarn
            : level == LogLevel::Info                   ? kTraceInfo
                                                        : kTraceVerb;
        // The text is the line's message as it stands: no second copy through a format.
        TraceLogger& logger = TraceLogger::shared();
        if (logger.wouldWrite(traceLevel))
            logger.freeLine(traceLevel, "console", "", 0, text);
    });
}

} // namespace

bool ProgramEntry::startTraceLog(std::string_view bundleIdentifier, const std::filesystem::path& cachesFolder)
{
    std::filesystem::path marker = cachesFolder / CrashCallback::kStartLoggingMarker;
    if (bundleIdentifier == kPlaceholderBundleId) {
        ConsoleLog::info("path=" + marker.string());
        if (!fileExists(marker))
            return false;
        removePath(marker);
        TraceLogInit(kMaxLevel, false, nullptr, kMegabytesPerFile, kNumberOfFiles);
        recordConsoleInTraceLog();
        return true;
    }
    TraceLogInit(kMaxLevel, false, kLogFileName, kMegabytesPerFile, kNumberOfFiles);
    recordConsoleInTraceLog();
    return true;
}

} // namespace tessaly
