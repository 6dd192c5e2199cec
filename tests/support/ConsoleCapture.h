#pragma once

#include "foundation/ConsoleLog.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test {

// Collects console lines while it lives (instead of printing them), for tests that check what
// was reported.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines() const;
    // Whether some line at `level` (or any level when omitted) contains `part`.
    bool contains(std::string_view part) const;
    bool contains(LogLevel level, std::string_view part) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    ConsoleLog::CaptureHook m_previous;
};

} // namespace tessaly::test
