#pragma once

#include "foundation/ConsoleLog.h"

namespace tessaly {

// The engine's printf-style trace lines, prefixed with the class that writes them.
void engineLog(LogLevel level, const char* owner, const char* format, ...) __attribute__((format(printf, 3, 4)));

} // namespace tessaly
