/*
 * Sends each line first to the recorder, then either to the capture hook or, if the level allows,
 * to standard error with a timestamp and process id. The two callbacks and the output share one
 * mutex, but callbacks run outside it. The level limit is atomic and applies only to standard
 * error.
 */
#include "ConsoleLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace tessaly {

namespace {

struct ConsoleState {
    std::mutex mutex;
    std::shared_ptr<ConsoleLog::CaptureHook> hook;
    std::shared_ptr<ConsoleLog::Recorder> recorder;
    std::atomic<LogLevel> maximum { LogLevel::Info };
};

// Set while this thread is inside the recorder.
thread_local bool t_recording = false;

ConsoleState& consoleState()
{
    static ConsoleState s;
    return s;
}

// Puts a new callback in one of the state's slots (none empties it) and hands back the old one.
template <typename Callback> Callback swapSlot(std::shared_ptr<Callback> ConsoleState::*slot, Callback callback)
{
    auto& s = consoleState();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<Callback> previous = std::move(s.*slot);
    if (callback)
        s.*slot = std::make_shared<Callback>(std::move(callback));
    // The old callback is copied out, not moved, because another thread's write may still hold the
    // same shared object and be calling it.
    return previous ? *previous : Callback {};
}

std::string timestamp()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    // Keeps the part below one second: 1234567 ms gives 567.
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    // The reentrant form is needed because lines may be formatted on several threads at once.
    localtime_r(&seconds, &local);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    return buf;
}

} // namespace

const char* ConsoleLog::levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warning: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    }
    return "?";
}

void ConsoleLog::write(LogLevel level, std::string_view message)
{
    auto& s = consoleState();
    std::shared_ptr<CaptureHook> hook;
    std::shared_ptr<Recorder> recorder;
    {
        // Holding shared pointers keeps both callbacks alive for this call even if another thread
        // swaps them out meanwhile. Calling them under the lock would deadlock as soon as one of
        // them logged.
        std::lock_guard lock(s.mutex);
        hook = s.hook;
        recorder = s.recorder;
    }
    // The flag is per thread, so a line the recorder writes skips the recorder, which prevents
    // endless recursion, yet still goes on to the hook or standard error. Other threads' lines are
    // recorded as usual.
    if (recorder && !t_recording) {
        t_recording = true;
        (*recorder)(level, std::string(message));
        t_recording = false;
    }
    if (hook) {
        // Every level, and outside the lock so that a hook may itself log.
        (*hook)(level, std::string(message));
        return;
    }
    // Relies on the enumerators running from Error (0) to Debug (3): with the limit at Info (2),
    // Debug is dropped.
    if (static_cast<int>(level) > static_cast<int>(s.maximum.load()))
        return;
    std::string line = timestamp();
    line += " tessaly[";
    line += std::to_string(::getpid());
    line += "] ";
    line += levelName(level);
    line += ": ";
    line += message;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    // The finished line goes out in one write under the lock, so lines from different threads do
    // not mix.
    std::lock_guard lock(s.mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void ConsoleLog::setMaximumLevel(LogLevel level)
{
    consoleState().maximum = level;
}

LogLevel ConsoleLog::maximumLevel()
{
    return consoleState().maximum.load();
}

ConsoleLog::Recorder ConsoleLog::setRecorder(Recorder recorder)
{
    return swapSlot(&ConsoleState::recorder, std::move(recorder));
}

ConsoleLog::CaptureHook ConsoleLog::setCaptureHook(CaptureHook hook)
{
    return swapSlot(&ConsoleState::hook, std::move(hook));
}

} // namespace tessaly
