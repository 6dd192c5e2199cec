/*
 * Writes a report when a fatal signal arrives and gives the next start access to it. enable()
 * fills the global paths and sets the alternate stack before it installs handleSignal, because the
 * handler works from those globals. On a crash the handler writes a partial file, renames it to
 * the pending name, runs the callback and raises the signal again with its default action. An
 * uncaught exception goes through terminateWithReason(), which stores its text and aborts, so it
 * reaches the same handler as SIGABRT.
 */
#include "services/CrashReporter.h"

#include "services/CrashReport.h"

#include "foundation/ApplicationHome.h"
#include "foundation/FileUtils.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

namespace tessaly {

namespace {

constexpr int kSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP };
constexpr std::size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kReasonBytes = 512;
constexpr int kMaxFrames = 64;

// What the handler reads: filled before the handlers go in, never allocated inside them.
char g_reportPath[kPathBytes];
char g_partialPath[kPathBytes];
// Empty means no exception text. The last byte stays 0 from static initialization, as strncpy is
// given one byte less than the size.
char g_reason[kReasonBytes];
std::atomic<CrashReporter::Callback> g_callback { nullptr };
std::atomic<void*> g_context { nullptr };
// Set at the first signal and never cleared: a crash inside the handler or the callback must not
// start a second report.
volatile std::sig_atomic_t g_handling = 0;
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
alignas(16) char g_alternateStack[64 * 1024];

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    }
    return "SIGNAL";
}

// ---- async-signal-safe writers
void put(int fd, const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    // write() may take only part of the text, so the rest goes out in further rounds; an error or
    // a zero count drops what is left.
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void putDecimal(int fd, long long value)
{
    char buffer[24];
    char* p = buffer + sizeof(buffer);
    *--p = '\0';
    bool negative = value < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest long long,
    // whose own negation would overflow. The digits are then built backwards from the buffer's
    // end: 120 yields 0, 2, 1.
    unsigned long long v
        = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    put(fd, p);
}

void putHex(int fd, std::uintptr_t value)
{
    char buffer[2 + 16 + 1];
    buffer[0] = '0';
    buffer[1] = 'x';
    // Takes the highest four bits first, shifting by 60, 56 and so on down to 0, so 0x1f prints as
    // 0x000000000000001f.
    for (int i = 0; i < 16; ++i)
        buffer[2 + i] = "0123456789abcdef"[(static_cast<std::uint64_t>(value) >> (60 - 4 * i)) & 0xF];
    buffer[18] = '\0';
    put(fd, buffer);
}

std::uintptr_t instructionPointer(void* context)
{
    if (!context)
        return 0;
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void writeReport(int fd, int sig, siginfo_t* info, void* context)
{
    put(fd, CrashReport::kMagic);
    put(fd, "\nProcess: ");
    putDecimal(fd, ::getpid());
    put(fd, "\nTime: ");
    putDecimal(fd, static_cast<long long>(::time(nullptr)));
    put(fd, "\nSignal: ");
    putDecimal(fd, sig);
    put(fd, " ");
    put(fd, signalName(sig));
    put(fd, "\nCode: ");
    putDecimal(fd, info ? info->si_code : 0);
    put(fd, "\nFault address: ");
    putHex(fd, info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0);
    put(fd, "\nInstruction pointer: ");
    putHex(fd, instructionPointer(context));
    if (g_reason[0] != '\0') {
        put(fd, "\nException reason: ");
        put(fd, g_reason);
    }
    // The backtrace comes last because CrashReport::parse() takes the non-empty lines after this
    // label as frames.
    put(fd, "\nBacktrace:\n");
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
}

// The signal being handled is blocked while its handler runs, so raise() leaves it pending and the
// default action ends the process once handleSignal() returns.
void restoreAndRaise(int sig)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    ::raise(sig);
}

void handleSignal(int sig, siginfo_t* info, void* context)
{
    if (g_handling) {
        restoreAndRaise(sig);
        return;
    }
    g_handling = 1;
    int fd = ::open(g_partialPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The pending name appears only after the file is closed and renamed, so a crash while
        // writing leaves just the partial file, which hasPendingCrashReport() does not look at.
        writeReport(fd, sig, info, context);
        ::close(fd);
        ::rename(g_partialPath, g_reportPath);
    }
    // The report is already in place here, so a crash in the callback does not cost it.
    if (CrashReporter::Callback callback = g_callback.load())
        callback(g_context.load());
    restoreAndRaise(sig);
}

// An uncaught exception ends in abort(); keep its text for the report first.
[[noreturn]] void terminateWithReason()
{
    if (std::exception_ptr current = std::current_exception()) {
        // Rethrowing gives access to the exception's type and text; text past 511 bytes is cut.
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            std::strncpy(g_reason, e.what(), kReasonBytes - 1);
        } catch (...) {
            std::strncpy(g_reason, "unknown exception", kReasonBytes - 1);
        }
    }
    std::abort();
}

bool copyPath(char* target, const std::string& text)
{
    if (text.size() + 1 > kPathBytes)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

CrashReporter& CrashReporter::sharedReporter()
{
    static CrashReporter reporter;
    return reporter;
}

void CrashReporter::setReportsFolder(std::filesystem::path folder)
{
    m_folder = std::move(folder);
}

std::filesystem::path CrashReporter::pendingReportPath() const
{
    std::filesystem::path folder = m_folder.empty() ? ApplicationHome::current()->cachesFolder() : m_folder;
    return folder / kReportFileName;
}

void CrashReporter::setCrashCallback(Callback callback, void* context)
{
    // The context goes in before the callback, so that a signal arriving between the two lines
    // cannot run a first callback without its context.
    g_context.store(context);
    g_callback.store(callback);
}

void CrashReporter::loadUnwinder()
{
    // The first backtrace loads it; later ones find it loaded.
    static const bool loaded = [] {
        void* probe[1];
        return ::backtrace(probe, 1) >= 0;
    }();
    (void)loaded;
}

Status CrashReporter::enable()
{
    std::filesystem::path report = pendingReportPath();
    if (Status made = createFolder(report.parent_path()); !made)
        return made;
    // Done before the m_enabled check, so calling enable() again after setReportsFolder() moves a
    // running reporter to the new folder; until then the handler keeps the old path. The partial
    // path needs 8 more bytes than the report's.
    if (!copyPath(g_reportPath, report.string()) || !copyPath(g_partialPath, report.string() + ".partial"))
        return Status::failure("the crash report path is too long");
    if (m_enabled)
        return {};

    // Loaded now: its first use may allocate, which a signal handler must not do.
    loadUnwinder();

    // After a stack overflow the normal stack has no room for a handler, so SA_ONSTACK below runs
    // it on this one. sigaltstack() applies to the calling thread alone.
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    if (::sigaltstack(&stack, nullptr) != 0)
        return Status::failure(std::string("sigaltstack: ") + std::strerror(errno));

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        // All or nothing: if the fourth signal fails, the first three get their previous actions
        // back.
        if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            for (std::size_t k = 0; k < i; ++k)
                ::sigaction(kSignals[k], &g_previous[k], nullptr);
            return Status::failure(std::string("sigaction: ") + std::strerror(errno));
        }
    }
    g_reason[0] = '\0';
    g_previousTerminate = std::set_terminate(terminateWithReason);
    m_enabled = true;
    return {};
}

void CrashReporter::disable()
{
    if (!m_enabled)
        return;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    m_enabled = false;
}

bool CrashReporter::hasPendingCrashReport() const
{
    return fileExists(pendingReportPath());
}

Result<std::vector<std::uint8_t>> CrashReporter::loadPendingCrashReportData() const
{
    return readFile(pendingReportPath());
}

Status CrashReporter::purgePendingCrashReport()
{
    return removePath(pendingReportPath());
}

} // namespace tessaly
