#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessaly {

// The tracker's logging hook. The transport reports its sends and failures here, and nothing is
// shown: feed lines carry the player's identifiers.
class LogProxy {
public:
    using LogFunction = std::function<void(const std::string&)>;
    using TraceFunction = void (*)(const char*);

    static void log(std::string_view text);
    static void setLogFunction(LogFunction function, const void* target);
    // The trace function a caller may install elsewhere: it writes its text to the console.
    static TraceFunction getTraceFunc();
    static void traceIt(const char* text);
};

} // namespace tessaly
