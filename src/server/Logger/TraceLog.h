#pragma once

#include "server/Logger/ScopeTrace.h"
#include "server/Logger/TraceLogger.h"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <utility>

namespace tessaly {

// Starts the program's logger once (program entry: level 4, no echo, "Logfile.txt", 50, 3).
// A null file name logs to the ring only.
void TraceLogInit(int maxLevel, bool echo, const char* fileName, int megabytesPerFile, int numberOfFiles);

// Writes one line outside any scope.
template <class... Args>
void TraceLogLine(
    int level, const char* function, const char* file, int line, fmt::format_string<Args...> format, Args&&... args)
{
    TraceLogger& logger = TraceLogger::shared();
    if (logger.wouldWrite(level))
        logger.freeLine(level, function, file, line, fmt::format(format, std::forward<Args>(args)...));
}

// Writes the ring's newest lines to `path` for a crash report (budget 20480 in the crash callback).
void TraceLogDumpRing(std::int64_t byteBudget, const std::filesystem::path& path);

} // namespace tessaly

// The usual way in: TRACE_SCOPE(kTraceInfo, "command={}", command); then TRACE(kTraceVerb, "...").
#define TRACE_SCOPE(level, ...)                                                                                        \
    ::tessaly::ScopeTrace tessalyScopeTrace_(level, __PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__)
#define TRACE(level, ...) tessalyScopeTrace_.log(level, __LINE__, __VA_ARGS__)
#define TRACE_LINE(level, ...) ::tessaly::TraceLogLine(level, __PRETTY_FUNCTION__, __FILE__, __LINE__, __VA_ARGS__)
