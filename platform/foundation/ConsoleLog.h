#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessaly {

enum class LogLevel { Error, Warning, Info, Debug };

// The console: diagnostic lines for the developer, on standard error. Tests install a capture
// hook to see the lines instead (while a hook is installed nothing goes to standard error).
// Lines may come from any thread.
class ConsoleLog {
public:
    using CaptureHook = std::function<void(LogLevel, const std::string&)>;

    static void write(LogLevel level, std::string_view message);
    static void error(std::string_view message) { write(LogLevel::Error, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void debug(std::string_view message) { write(LogLevel::Debug, message); }

    // Lines above this level do not reach standard error (default Info); a capture hook sees all.
    static void setMaximumLevel(LogLevel level);
    static LogLevel maximumLevel();

    // Installs the hook and returns the one it replaces; an empty hook restores standard error.
    static CaptureHook setCaptureHook(CaptureHook hook);

    static const char* levelName(LogLevel level);
};

} // namespace tessaly
