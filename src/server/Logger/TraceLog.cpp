#include "server/Logger/TraceLog.h"

#include "foundation/RunLoop.h"

#include <cstdlib>

namespace tessaly {

void TraceLogInit(int maxLevel, bool echo, const char* fileName, int megabytesPerFile, int numberOfFiles)
{
    TraceLogger::Options options;
    options.maxLevel = maxLevel;
    options.echo = echo;
    options.fileName = fileName ? fileName : "";
    options.megabytesPerFile = megabytesPerFile;
    options.numberOfFiles = numberOfFiles;
    // A garden's build writes thousands of lines in one turn of the loop: they reach the file
    // together at its end (a crash writes them from its handler, the process's end before it goes).
    options.flushOnTurnOf = RunLoop::mainShared();
    if (TraceLogger::shared().init(options))
        std::atexit([] { TraceLogger::shared().flush(); });
}

void TraceLogDumpRing(std::int64_t byteBudget, const std::filesystem::path& path)
{
    TraceLogger::shared().dumpRing(byteBudget, path);
}

} // namespace tessaly
