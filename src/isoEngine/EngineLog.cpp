/*
 * Formats a message into a 512-byte buffer, cutting what does not fit, and writes it after its
 * owner's name.
 */
#include "isoEngine/EngineLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tessaly {

void engineLog(LogLevel level, const char* owner, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ConsoleLog::write(level, std::string(owner) + ": " + buffer);
}

} // namespace tessaly
