#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class RunLoop;

// Trace levels; a line is written when its level is at or below the configured maximum.
inline constexpr int kTraceNone = 0;
inline constexpr int kTraceErr = 1;
inline constexpr int kTraceWarn = 2;
inline constexpr int kTraceInfo = 3;
inline constexpr int kTraceVerb = 4;

// What a ScopeTrace remembers between its enter and leave lines.
struct ScopeRecord {
    bool filled = false; // false when the logger was not started at entry
    int level = 0;
    int depth = 0;
    std::string function; // cut to 127 bytes
    std::int64_t startMicros = 0;
    std::int64_t residentMemory = 0;
};

// The process-wide diagnostic log: an in-memory ring of the latest lines, optional echo to
// standard output and rotating files. Every line is built from already formatted text: the
// caller's message, function and file names are inserted as data, never read as a format.
// Each line is built and written under one mutex, so lines from several threads never mix.
class TraceLogger {
public:
    static constexpr int kRingSlots = 1024;
    static constexpr int kSlotBytes = 512;

    struct Options {
        int maxLevel = kTraceVerb;
        bool echo = false;
        std::string fileName; // empty: ring (and echo) only
        int megabytesPerFile = 50;
        int numberOfFiles = 3;
        // Where the files go; empty means the caches folder of the current application home.
        std::filesystem::path folder;
        // When above 0, replaces megabytesPerFile (small files for tests).
        std::int64_t bytesPerFile = 0;
        std::FILE* echoStream = nullptr; // null: standard output
        // When set, the file's lines below a warning wait in memory for this loop's next turn
        // (or until kPendingBytes of them are waiting, or a warning or error comes), so that a
        // burst of lines costs one write instead of one each; null: every line is flushed at once.
        std::shared_ptr<RunLoop> flushOnTurnOf;
    };

    // The most the file's waiting lines may hold before they are written.
    static constexpr std::size_t kPendingBytes = 32 * 1024;

    TraceLogger();
    ~TraceLogger();
    TraceLogger(const TraceLogger&) = delete;
    TraceLogger& operator=(const TraceLogger&) = delete;

    // The logger the whole program writes to; never destroyed.
    static TraceLogger& shared();

    // Starts the logger once; later calls change nothing and answer false.
    bool init(const Options& options);
    bool isStarted() const { return m_started.load(std::memory_order_acquire); }
    // Whether a line of this level would be written now.
    bool wouldWrite(int level) const { return isStarted() && level <= m_maxLevel; }

    // Workers of ScopeTrace and TraceLogLine. The message is the caller's finished text.
    void enter(ScopeRecord& record, int level, std::string_view function, std::string_view file, int line,
        std::string_view message);
    void leave(const ScopeRecord& record);
    void logInScope(const ScopeRecord& record, int level, int line, std::string_view message);
    void freeLine(int level, std::string_view function, std::string_view file, int line, std::string_view message);

    // Writes the ring, newest line first, into a new file at `path` until the byte budget is
    // spent (the last line may pass it). Takes no lock: it runs from a crash handler.
    void dumpRing(std::int64_t byteBudget, const std::filesystem::path& path) const;
    // The same lines, newest first, onto an open descriptor, using write() only: safe inside a
    // signal handler, where dumpRing's stdio and formatting are not.
    void dumpRingToDescriptor(std::int64_t byteBudget, int fd) const;

    // Writes the file's waiting lines now (at the loop's turn, before the process ends).
    void flush();
    // The same from a crash handler: write() only, no lock, nothing allocated.
    void flushInCrash();

    // Inspection for tests and the developer console.
    std::vector<std::string> ringLines() const; // oldest first
    int depth() const;
    std::uint64_t linesWritten() const;
    int filesOpened() const;
    std::filesystem::path filePath(int index) const;

    static const char* levelName(int level);
    static std::string indent(int depth);

private:
    std::int64_t microsSinceStart() const;
    void write(int level, const std::string& line);
    void writePending();
    std::FILE* openFile();

    std::atomic<bool> m_started { false };
    int m_maxLevel = 0;
    bool m_echo = false;
    std::FILE* m_echoStream = nullptr;
    std::string m_fileName;
    std::filesystem::path m_folder;
    std::int64_t m_bytesPerFile = 0;
    int m_numberOfFiles = 0;
    std::int64_t m_startSeconds = 0;
    std::int64_t m_startMicroseconds = 0;
    int m_depth = 0;
    std::int64_t m_lastLineMicros = 0;
    std::int64_t m_cost = 0;
    std::FILE* m_file = nullptr;
    std::int64_t m_bytesWritten = 0;
    int m_filesOpened = 0;
    std::uint64_t m_lineCounter = 0;
    // The file's lines not written yet: a block of fixed size that a crash handler may read.
    std::unique_ptr<char[]> m_pending;
    std::size_t m_pendingSize = 0;
    std::shared_ptr<RunLoop> m_flushLoop;
    bool m_flushAsked = false;
    // Tells a flush asked of the loop whether this logger still exists.
    std::shared_ptr<TraceLogger*> m_self;
    std::array<std::array<char, kSlotBytes>, kRingSlots> m_ring {};
    mutable std::mutex m_mutex;
};

} // namespace tessaly
