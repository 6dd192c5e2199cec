/*
 * Builds the error record in stages, so an early failure still yields a record with the error
 * code. A report that did not load adds a fixed message and logs the cause; one that loads but
 * does not parse adds nothing more. Only a parsed report gets the register, stack trace, platform
 * and memory sample.
 */
#include "app/startup/CrashReportRecord.h"

#include "app/startup/CrashCallback.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "services/CrashReport.h"

#include <system_error>

namespace tessaly {

std::optional<std::string> CrashReportRecord::crashRegister(std::string_view text)
{
    auto crashed = text.find("Crashed:");
    if (crashed == std::string_view::npos)
        return std::nullopt;
    std::size_t start = std::min(text.size(), crashed + 3);
    // With "Crashed:" at 100 the window runs from 103 to 402 and opens with "shed:".
    std::string_view window = text.substr(start, 300);
    auto hex = window.find("0x");
    if (hex == std::string_view::npos)
        return std::string(window);
    // Eleven characters are "0x" and the nine after it, fewer if the window ends first. Without
    // "0x" the whole window is returned instead.
    return std::string(window.substr(hex, 11));
}

std::string CrashReportRecord::stackTrace(const std::string& text, const std::filesystem::path& cachesFolder)
{
    std::filesystem::path log = cachesFolder / CrashCallback::kCrashLogFileName;
    std::error_code ec;
    auto size = std::filesystem::file_size(log, ec);
    // A log of 25599 bytes is attached and one of 25600 is not. A missing log sets ec and leaves
    // the text unchanged.
    if (ec || size >= kCrashLogLimitBytes)
        return text;
    auto content = readTextFile(log);
    if (!content.ok() || !isValidUtf8(*content))
        return text;
    return text + " \n\n\n----Perf Crash Log----\n\n\n " + *content;
}

Value CrashReportRecord::build(const Inputs& inputs)
{
    Value record = Value::dictionary({ { "error_code", kErrorCode } });
    if (!inputs.report.ok()) {
        record.set("exception_message", kCouldNotLoad);
        // Appended in place: GCC 12 warns about a temporary string concatenation here (-Warray-bounds).
        std::string message = kCouldNotLoad;
        message.append(": ").append(inputs.report.error());
        ConsoleLog::error(message);
        return record;
    }
    auto report = CrashReport::parse(*inputs.report);
    if (!report.ok())
        return record;
    std::string text = report->text();
    if (auto reg = crashRegister(text))
        record.set("crash_register", *reg);
    record.set("stack_trace", stackTrace(text, inputs.cachesFolder));
    if (report->exceptionReason)
        record.set("exception_message", *report->exceptionReason);
    record.set("platform", inputs.platform);
    if (inputs.memoryStatus)
        record.set("MemoryStatus", *inputs.memoryStatus);
    return record;
}

} // namespace tessaly
