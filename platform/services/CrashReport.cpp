/*
 * Turns the crash handler's plain-text report back into a CrashReport and prints it for a reader.
 * parse() cuts the bytes into lines, checks the first against kMagic, then reads the lines whose
 * labels it knows into their fields until the backtrace begins. text() lays the fields out in
 * another format, which parse() does not read. The labels must match those that CrashReporter.cpp
 * writes.
 */
#include "services/CrashReport.h"

#include <charconv>
#include <ctime>
#include <string_view>

namespace tessaly {

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

template <class T> bool readNumber(std::string_view text, T& out)
{
    // from_chars takes no leading space or plus sign, and the end check refuses trailing
    // characters: "11" passes, "11x" does not, though out already holds 11 by then.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

std::string isoTime(std::int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts {};
    gmtime_r(&t, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return buffer;
}

} // namespace

Result<CrashReport> CrashReport::parse(std::span<const std::uint8_t> bytes)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string_view> lines;
    // A final newline adds no empty line, since the loop stops once nothing is left after it.
    while (!text.empty()) {
        auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
    }
    if (lines.empty() || lines[0] != kMagic)
        return Result<CrashReport>::failure("not a crash report");

    CrashReport report;
    bool haveSignal = false;
    bool inBacktrace = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (inBacktrace) {
            // Once the backtrace has begun, a non-empty line is a frame even if it starts with a
            // label such as "Time: ".
            if (!line.empty())
                report.backtrace.emplace_back(line);
            continue;
        }
        if (line == "Backtrace:") {
            inBacktrace = true;
        } else if (startsWith(line, "Process: ")) {
            // The cut is the label's length, 9 for "Process: ". A value with no number in it
            // leaves the default 0, and the report still stands.
            readNumber(line.substr(9), report.processId);
        } else if (startsWith(line, "Time: ")) {
            readNumber(line.substr(6), report.time);
        } else if (startsWith(line, "Signal: ")) {
            std::string_view rest = line.substr(8);
            auto space = rest.find(' ');
            // "Signal: 11 SIGSEGV" splits at the first space into 11 and SIGSEGV; without a space
            // or a whole number the entire report is refused.
            if (space == std::string_view::npos || !readNumber(rest.substr(0, space), report.signalNumber))
                return Result<CrashReport>::failure("the crash report's signal line is malformed");
            report.signalName = std::string(rest.substr(space + 1));
            haveSignal = true;
        } else if (startsWith(line, "Code: ")) {
            readNumber(line.substr(6), report.signalCode);
        } else if (startsWith(line, "Fault address: ")) {
            report.faultAddress = std::string(line.substr(15));
        } else if (startsWith(line, "Instruction pointer: ")) {
            report.instructionPointer = std::string(line.substr(21));
        } else if (startsWith(line, "Exception reason: ")) {
            report.exceptionReason = std::string(line.substr(18));
        }
    }
    if (!haveSignal)
        return Result<CrashReport>::failure("the crash report names no signal");
    if (report.instructionPointer.empty())
        report.instructionPointer = "0x0000000000000000";
    return report;
}

std::string CrashReport::text() const
{
    std::string out;
    out += "Process:         tessaly [" + std::to_string(processId) + "]\n";
    out += "Date/Time:       " + isoTime(time) + "\n\n";
    out += "Exception Type:  " + signalName + " (" + std::to_string(signalNumber) + ")\n";
    out += "Exception Codes: " + std::to_string(signalCode) + " at " + faultAddress + "\n";
    if (exceptionReason)
        out += "Exception Reason: " + *exceptionReason + "\n";
    out += "\nCrashed: Thread 0\n";
    out += "  pc: " + instructionPointer + "\n\n";
    out += "Thread 0 Crashed:\n";
    for (std::size_t i = 0; i < backtrace.size(); ++i)
        out += std::to_string(i) + "  " + backtrace[i] + "\n";
    return out;
}

} // namespace tessaly
