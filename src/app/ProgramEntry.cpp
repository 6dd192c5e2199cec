#include "app/ProgramEntry.h"

#include "app/startup/CrashCallback.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "server/Logger/TraceLog.h"

namespace tessaly {

bool ProgramEntry::startTraceLog(std::string_view bundleIdentifier, const std::filesystem::path& cachesFolder)
{
    std::filesystem::path marker = cachesFolder / CrashCallback::kStartLoggingMarker;
    if (bundleIdentifier == kPlaceholderBundleId) {
        ConsoleLog::info("path=" + marker.string());
        if (!fileExists(marker))
            return false;
        removePath(marker);
        TraceLogInit(kMaxLevel, false, nullptr, kMegabytesPerFile, kNumberOfFiles);
        return true;
    }
    TraceLogInit(kMaxLevel, false, kLogFileName, kMegabytesPerFile, kNumberOfFiles);
    return true;
}

} // namespace tessaly
