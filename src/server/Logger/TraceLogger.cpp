/*
 * Builds trace lines and sends them to a memory ring, an optional echo stream and numbered files
 * that rotate by size. The entry points enter, leave, logInScope and freeLine take the mutex,
 * filter by level, stamp time and memory, and pass the finished text to write. Until init has run
 * they do nothing. File text either goes straight to disk or waits in a fixed block that flush, a
 * full block, a severe line or a file change empties. The crash routines read the same ring and
 * block without the mutex.
 */
#include "server/Logger/TraceLogger.h"

#include "foundation/ApplicationHome.h"
#include "foundation/ConsoleLog.h"
#include "foundation/DeviceInfo.h"
#include "foundation/RunLoop.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>
#include <unistd.h>

namespace tessaly {

namespace {

// Set while openFile tells the console about a new file, under the logger's lock: the console
// may hand the line back to this logger (its recorder), which must not wait for that lock.
thread_local bool t_announcingFile = false;

// Limits in bytes, with no terminator counted. The first cuts function names in enter, the second
// the configured file name in init; freeLine prints its function name uncut.
constexpr std::size_t kFunctionNameMax = 127;
constexpr std::size_t kFileNameMax = 255;

struct WallTime {
    std::int64_t seconds;
    std::int64_t microseconds;
};

// Seconds and microseconds stay separate here; microsSinceStart joins them only after subtracting
// the start, which keeps the numbers small.
WallTime wallNow()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return { static_cast<std::int64_t>(ts.tv_sec), static_cast<std::int64_t>(ts.tv_nsec / 1000) };
}

// The C library's ctime text of now, which ends in a newline.
std::string ctimeNow()
{
    std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    if (!ctime_r(&now, buffer))
        return "?\n";
    return buffer;
}

// The result points into the caller's text, so it lives no longer than that text. "a/b.cpp" gives
// "b.cpp"; a path without a slash comes back whole.
std::string_view afterLastSlash(std::string_view path)
{
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reading the figure opens, reads and closes a file of the system's: a garden of thousands of
// buildings writes thousands of lines within a few milliseconds at its start, so one reading serves
// the lines of the millisecond after it (the figure counts whole pages anyway).
std::int64_t residentMemory()
{
    constexpr std::int64_t kReadingMicros = 1000;
    // Starting one interval in the past makes the first call take a reading even at clock zero: 0
    // - (-1000) is 1000, which is not below 1000.
    static std::atomic<std::int64_t> readAt { -kReadingMicros };
    static std::atomic<std::int64_t> reading { 0 };
    const std::int64_t now
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
    if (now - readAt.load(std::memory_order_acquire) < kReadingMicros)
        return reading.load(std::memory_order_relaxed);
    const auto value = static_cast<std::int64_t>(DeviceInfo::residentMemory());
    // The figure is stored before its time, and the time with release order: a thread that sees
    // the new time through its acquire load also sees this figure or a later one. Swapped, it
    // could take the initial 0 for a fresh reading.
    reading.store(value, std::memory_order_relaxed);
    readAt.store(now, std::memory_order_release);
    return value;
}

} // namespace

TraceLogger::TraceLogger() = default;

// Lines waiting in m_pending are unknown to stdio, so fclose alone would lose them; they have to
// be written first.
TraceLogger::~TraceLogger()
{
    writePending();
    if (m_file)
        std::fclose(m_file);
}

TraceLogger& TraceLogger::shared()
{
    // Never destroyed: threads may still trace while the process exits.
    static TraceLogger* logger = new TraceLogger();
    return *logger;
}

// Out-of-range levels are clamped to the table's ends: -1 gives "NONE" and 7 gives "VERB".
const char* TraceLogger::levelName(int level)
{
    static const char* const names[] = { "NONE", "ERR", "WARN", "INFO", "VERB" };
    if (level < 0)
        return names[0];
    if (level > kTraceVerb)
        return names[kTraceVerb];
    return names[level];
}

// One dash per nesting level up to nine, so depth 12 still gives nine dashes. Clamping comes
// before the cast, as a negative depth would otherwise become a huge length.
std::string TraceLogger::indent(int depth)
{
    return std::string(static_cast<std::size_t>(std::clamp(depth, 0, 9)), '-');
}

bool TraceLogger::init(const Options& options)
{
    std::lock_guard lock(m_mutex);
    if (isStarted())
        return false;
    m_depth = 0;
    m_maxLevel = options.maxLevel;
    WallTime start = wallNow();
    m_startSeconds = start.seconds;
    m_startMicroseconds = start.microseconds;
    m_lastLineMicros = 0;
    m_echo = options.echo;
    m_echoStream = options.echoStream ? options.echoStream : stdout;
    // The shift turns megabytes into bytes: 50 becomes 52,428,800. If neither option is above 0,
    // the limit is not positive and write does not rotate.
    m_bytesPerFile
        = options.bytesPerFile > 0 ? options.bytesPerFile : static_cast<std::int64_t>(options.megabytesPerFile) << 20;
    m_numberOfFiles = std::max(1, options.numberOfFiles);
    m_bytesWritten = 0;
    m_fileName = options.fileName.substr(0, std::min(options.fileName.size(), kFileNameMax));
    m_folder = options.folder.empty() ? ApplicationHome::current()->cachesFolder() : options.folder;
    // Without a loop m_pending stays null, which is how write knows to flush each line directly.
    if (options.flushOnTurnOf) {
        m_flushLoop = options.flushOnTurnOf;
        m_pending = std::make_unique<char[]>(kPendingBytes);
        m_self = std::make_shared<TraceLogger*>(this);
    }
    if (!m_fileName.empty())
        m_file = openFile();
    // Stored last, with release order: a thread that finds isStarted true through its acquire load
    // also sees the fields set above, including m_maxLevel, which wouldWrite reads without the
    // mutex.
    m_started.store(true, std::memory_order_release);
    return true;
}

// The microsecond difference may be negative and still add up. From 10 s 900,000 us to 12 s
// 100,000 us is 2,000,000 - 800,000 = 1,200,000.
std::int64_t TraceLogger::microsSinceStart() const
{
    WallTime now = wallNow();
    return (now.seconds - m_startSeconds) * 1'000'000 + (now.microseconds - m_startMicroseconds);
}

void TraceLogger::enter(ScopeRecord& record, int level, std::string_view function, std::string_view file, int line,
    std::string_view message)
{
    if (!isStarted())
        return;
    std::lock_guard lock(m_mutex);
    record.filled = true;
    record.level = level;
    record.depth = m_depth;
    ++m_depth; // counted even when the level is filtered, so nested lines keep their indent
    // A filtered scope leaves startMicros and residentMemory unset. leave applies the same test to
    // the same level, and m_maxLevel changes only in init, so it does not use them.
    if (level > m_maxLevel)
        return;
    std::int64_t t = microsSinceStart();
    record.startMicros = t;
    std::int64_t delta = t - m_lastLineMicros;
    m_lastLineMicros = t;
    record.function.assign(function.substr(0, std::min(function.size(), kFunctionNameMax)));
    record.residentMemory = residentMemory();
    write(level,
        fmt::format("{}[{}]{{({}) {}us,{}bytes(delta={})[{}--{}:{}]{}\n", indent(record.depth), levelName(level),
            record.depth, t, record.residentMemory, delta, record.function, afterLastSlash(file), line, message));
    // m_cost sums the time spent building and writing lines, so a reader can subtract the log's
    // own share from the elapsed times.
    m_cost += microsSinceStart() - t;
}

// A scope entered before init is not filled and was not counted, so it must not lower m_depth
// either. The line is indented by the record's depth because m_depth is shared by all threads and
// may have moved since enter.
void TraceLogger::leave(const ScopeRecord& record)
{
    if (!isStarted() || !record.filled)
        return;
    std::int64_t memory = residentMemory(); // read before the lock, as the cost excludes it
    std::lock_guard lock(m_mutex);
    // Lowered before the level test, to match enter, which counts filtered scopes too.
    --m_depth;
    if (record.level > m_maxLevel)
        return;
    std::int64_t t = microsSinceStart();
    std::int64_t delta = t - m_lastLineMicros;
    m_lastLineMicros = t;
    std::int64_t total = t - record.startMicros;
    write(record.level,
        fmt::format("{}[{}]{}us,{}bytes(delta={}, total={}, cost={}, memDelta={}bytes)[{}]({})}}\n",
            indent(record.depth), levelName(record.level), t, memory, delta, total, m_cost,
            memory - record.residentMemory, record.function, record.depth));
    m_cost += microsSinceStart() - t;
}

// Filters by the line's own level, not the scope's, so a warning inside a filtered verbose scope
// still appears.
void TraceLogger::logInScope(const ScopeRecord& record, int level, int line, std::string_view message)
{
    if (!isStarted())
        return;
    std::lock_guard lock(m_mutex);
    if (level > m_maxLevel)
        return;
    std::int64_t t = microsSinceStart();
    std::int64_t delta = t - m_lastLineMicros;
    m_lastLineMicros = t;
    write(level,
        fmt::format("{}[{}]{}us,{}bytes(delta={})[:{}]{}\n", indent(record.depth), levelName(level), t,
            residentMemory(), delta, line, message));
    m_cost += microsSinceStart() - t;
}

void TraceLogger::freeLine(
    int level, std::string_view function, std::string_view file, int line, std::string_view message)
{
    if (!isStarted() || t_announcingFile)
        return;
    std::lock_guard lock(m_mutex);
    if (level > m_maxLevel)
        return;
    std::int64_t t = microsSinceStart();
    std::int64_t delta = t - m_lastLineMicros;
    m_lastLineMicros = t;
    // Doubled braces print as one. A scope's enter line opens a brace that its leave line closes;
    // a free line does both, so the braces stay paired.
    write(level,
        fmt::format("{}[{}]{{({}) {}us,{}bytes(delta={}, cost={})[{}--{}:{}]{}}}\n", indent(m_depth), levelName(level),
            m_depth, t, residentMemory(), delta, m_cost, function, afterLastSlash(file), line, message));
    m_cost += microsSinceStart() - t;
}

// Callers hold m_mutex. The ring comes first and takes the line whatever happens to the file.
void TraceLogger::write(int level, const std::string& line)
{
    // The counter never wraps to the ring's size itself: line number 1024, counted from 0,
    // overwrites slot 0. Longer lines are cut to 511 bytes there, losing their newline, while echo
    // and file get them whole.
    auto& slot = m_ring[m_lineCounter % kRingSlots];
    std::size_t kept = std::min(line.size(), static_cast<std::size_t>(kSlotBytes - 1));
    std::memcpy(slot.data(), line.data(), kept);
    slot[kept] = '\0';
    ++m_lineCounter;

    if (m_echo) {
        std::fwrite(line.data(), 1, line.size(), m_echoStream);
        std::fflush(m_echoStream);
    }
    if (!m_file)
        return;
    if (!m_pending) {
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fflush(m_file);
    } else {
        // Making room first keeps the lines in order. With 32,700 bytes waiting, a line of 100
        // would pass 32,768, so the block is emptied before the line is copied or, if larger than
        // the block, written directly.
        if (m_pendingSize + line.size() > kPendingBytes)
            writePending();
        if (line.size() > kPendingBytes) {
            std::fwrite(line.data(), 1, line.size(), m_file);
            std::fflush(m_file);
        } else {
            std::memcpy(m_pending.get() + m_pendingSize, line.data(), line.size());
            m_pendingSize += line.size();
        }
        // What may come before a crash or a hang is on disk at once.
        if (level <= kTraceWarn)
            writePending();
    }
    m_bytesWritten += static_cast<std::int64_t>(line.size());
    if (m_bytesPerFile > 0 && m_bytesWritten >= m_bytesPerFile) {
        // Waiting lines belong to the file being closed; left in the block, they would land in the
        // next one.
        writePending();
        std::fclose(m_file);
        m_file = openFile(); // on failure file logging stops; ring and echo go on
        return;
    }
    // One request covers all lines until flush clears the flag, so a burst queues a single call.
    // The weak pointer turns that call into nothing once the logger is gone.
    if (m_pendingSize > 0 && !m_flushAsked) {
        m_flushAsked = true;
        m_flushLoop->performOnMain([logger = std::weak_ptr<TraceLogger*>(m_self)] {
            if (auto alive = logger.lock())
                (*alive)->flush();
        });
    }
}

// Callers hold m_mutex, apart from the destructor. The size is reset even without a file, which
// drops the text.
void TraceLogger::writePending()
{
    if (m_pendingSize == 0)
        return;
    if (m_file) {
        std::fwrite(m_pending.get(), 1, m_pendingSize, m_file);
        std::fflush(m_file);
    }
    m_pendingSize = 0;
}

void TraceLogger::flush()
{
    std::lock_guard lock(m_mutex);
    m_flushAsked = false;
    writePending();
}

void TraceLogger::flushInCrash()
{
    // The file's stdio buffer is always empty between lines: the waiting lines go straight after it.
    if (!m_file || !m_pending)
        return;
    const int fd = fileno(m_file);
    const char* p = m_pending.get();
    // The size is capped at the block's length, so the loop cannot read past it. write may accept
    // only part, hence the loop; an error ends it.
    std::size_t left = std::min(m_pendingSize, kPendingBytes);
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    m_pendingSize = 0;
}

std::filesystem::path TraceLogger::filePath(int index) const
{
    return m_folder / fmt::format("{}_{}", index, m_fileName);
}

std::FILE* TraceLogger::openFile()
{
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    t_announcingFile = true;
    ConsoleLog::info("Opening Log file path=" + filePath(0).string());
    t_announcingFile = false;
    // Renaming runs from the oldest down so that no file overwrites one not yet moved. With three
    // files, 2 is removed, 1 becomes 2 and 0 becomes 1. With one file, 0 is removed and the loop
    // does not run.
    std::filesystem::remove(filePath(m_numberOfFiles - 1), ignored);
    for (int i = m_numberOfFiles - 2; i >= 0; --i)
        std::filesystem::rename(filePath(i), filePath(i + 1), ignored); // a missing file is skipped
    std::FILE* file = std::fopen(filePath(0).c_str(), "we");
    if (!file)
        return nullptr;
    // The header written below is not counted towards the size limit.
    m_bytesWritten = 0;
    ++m_filesOpened;
    std::string header = fmt::format("******Localtime={}*******TotalLogFiles={}*********\n", ctimeNow(), m_filesOpened);
    std::fwrite(header.data(), 1, header.size(), file);
    std::fflush(file);
    return file;
}

// A budget of 512 or less writes nothing. The header is not charged to the budget; each line costs
// its length plus one, so 20,480 bytes hold 40 full slots.
void TraceLogger::dumpRing(std::int64_t byteBudget, const std::filesystem::path& path) const
{
    if (m_lineCounter == 0 || !isStarted() || path.empty() || byteBudget <= kSlotBytes)
        return;
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (!file)
        return;
    std::string header
        = fmt::format("******Localtime={}*******TimeSinceStart={} microsec*********\n", ctimeNow(), microsSinceStart());
    std::fwrite(header.data(), 1, header.size(), file);
    std::uint64_t slots = std::min<std::uint64_t>(m_lineCounter, kRingSlots);
    std::uint64_t index = (m_lineCounter - 1) % kRingSlots;
    for (std::uint64_t i = 0; i < slots && byteBudget >= 1; ++i) {
        const auto& slot = m_ring[index];
        std::size_t length = strnlen(slot.data(), kSlotBytes);
        if (length > 0) {
            std::fwrite(slot.data(), 1, length + 1, file); // with its terminating zero, as the ring holds it
            byteBudget -= static_cast<std::int64_t>(length + 1);
        }
        // Adding the ring size before subtracting keeps the unsigned index from wrapping below
        // zero: slot 0 is followed by slot 1023.
        index = (index + kRingSlots - 1) % kRingSlots;
    }
    std::fflush(file);
    std::fclose(file);
}

// Walks the ring as dumpRing does but writes no header, since formatting one would need more than
// write(). The descriptor stays open for the caller.
void TraceLogger::dumpRingToDescriptor(std::int64_t byteBudget, int fd) const
{
    if (m_lineCounter == 0 || !isStarted() || fd < 0 || byteBudget <= kSlotBytes)
        return;
    std::uint64_t slots = std::min<std::uint64_t>(m_lineCounter, kRingSlots);
    std::uint64_t index = (m_lineCounter - 1) % kRingSlots;
    for (std::uint64_t i = 0; i < slots && byteBudget >= 1; ++i) {
        const auto& slot = m_ring[index];
        std::size_t length = strnlen(slot.data(), kSlotBytes);
        if (length > 0) {
            const char* p = slot.data();
            std::size_t left = length + 1; // with its terminating zero, as dumpRing writes it
            while (left > 0) {
                ssize_t n = ::write(fd, p, left);
                if (n <= 0)
                    return;
                p += n;
                left -= static_cast<std::size_t>(n);
            }
            byteBudget -= static_cast<std::int64_t>(length + 1);
        }
        index = (index + kRingSlots - 1) % kRingSlots;
    }
}

std::vector<std::string> TraceLogger::ringLines() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    // After 1,500 lines the oldest one kept is number 476, in slot 476; the walk ends with number
    // 1499 in slot 475.
    std::uint64_t first = m_lineCounter > kRingSlots ? m_lineCounter - kRingSlots : 0;
    for (std::uint64_t k = first; k < m_lineCounter; ++k) {
        const auto& slot = m_ring[k % kRingSlots];
        lines.emplace_back(slot.data(), strnlen(slot.data(), kSlotBytes));
    }
    return lines;
}

int TraceLogger::depth() const
{
    std::lock_guard lock(m_mutex);
    return m_depth;
}

std::uint64_t TraceLogger::linesWritten() const
{
    std::lock_guard lock(m_mutex);
    return m_lineCounter;
}

int TraceLogger::filesOpened() const
{
    std::lock_guard lock(m_mutex);
    return m_filesOpened;
}

} // namespace tessaly
