#include "server/Logger/TraceLog.h"

namespace tessaly {

void TraceLogInit(int maxLevel, bool echo, const char* fileName, int megabytesPerFile, int numberOfFiles)
{
    TraceLogger::Options options;
    options.maxLevel = maxLevel;
    options.echo = echo;
    options.fileName = fileName ? fileName : "";
    options.megabytesPerFile = megabytesPerFile;
    options.numberOfFiles = numberOfFiles;
    TraceLogger::shared().init(options);
}

void TraceLogDumpRing(std::int64_t byteBudget, const std::filesystem::path& path)
{
    TraceLogger::shared().dumpRing(byteBudget, path);
}

} // namespace tessaly
