#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessaly {

// A report written by the crash reporter, read back at the next start.
struct CrashReport {
    static constexpr const char* kMagic = "Tessaly crash report 1";

    std::int64_t processId = 0;
    std::int64_t time = 0; // seconds since 1970
    int signalNumber = 0;
    std::string signalName;
    int signalCode = 0;
    std::string faultAddress; // "0x" and 16 hex digits
    std::string instructionPointer; // same form; "0x0000000000000000" when unknown
    std::optional<std::string> exceptionReason; // an uncaught exception's text
    std::vector<std::string> backtrace;

    // Refuses bytes that are not a complete report (wrong first line, missing signal).
    static Result<CrashReport> parse(std::span<const std::uint8_t> bytes);
    // The readable report: header, exception, the crashed thread's registers and its frames.
    std::string text() const;
};

} // namespace tessaly
