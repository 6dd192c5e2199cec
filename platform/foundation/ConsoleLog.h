#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessaly {

enum class LogLevel { Error, Warning, Info, Debug };

// The console: diagnostic lines for the developer, on standard error. Tests install a capture
// hook to see the lines instead (while a hook is installed nothing goes to standard error).
// Lines may come from any thread. The debug level is for detail a player or tester does not need:
// it stays off standard error and reaches the recorder (the program's trace log).
class ConsoleLog {
public:
    using CaptureHook = std::function<void(LogLevel, const std::string&)>;
    using Recorder = std::function<void(LogLevel, const std::string&)>;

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

    // Also hands every line, at every level, to the recorder; returns the one it replaces. A line
    // the recorder itself writes is not handed back to it.
    static Recorder setRecorder(Recorder recorder);

    static const char* levelName(LogLevel level);
};

} // namespace tessaly
