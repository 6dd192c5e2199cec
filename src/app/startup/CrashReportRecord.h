#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The record sent to the server ("error.logClientError") for a crash report found at start:
// the error code, the crashed register, the report's text with the crash log of the crashed
// process attached, the exception's reason, the device model and its last memory sample.
class CrashReportRecord {
public:
    static constexpr const char* kErrorCode = "114";
    static constexpr const char* kCouldNotLoad = "Could not load crash report";
    static constexpr std::uintmax_t kCrashLogLimitBytes = 25600;

    struct Inputs {
        Result<std::vector<std::uint8_t>> report; // the pending report as loaded
        std::filesystem::path cachesFolder; // where "LastCrashLogfile.txt" is looked for
        std::string platform; // the device's model name
        std::optional<std::string> memoryStatus; // the user-defaults "MemoryStatus"
    };

    static Value build(const Inputs& inputs);
    // The 11 characters from the first "0x" within the 300 that start 3 after "Crashed:".
    static std::optional<std::string> crashRegister(std::string_view text);
    // The report text, followed by the crash log when one under the limit reads as UTF-8.
    static std::string stackTrace(const std::string& text, const std::filesystem::path& cachesFolder);
};

} // namespace tessaly
