/*
 * Finds, verifies and loads the shared library that draws text, and gives the rest of the program
 * its engine. The first call to engine() loads the library from the program's own directory, and
 * the outcome, good or bad, is kept for all later calls. Before loading, check() reads the ELF
 * headers to confirm the machine type, that the file is complete and that its build id matches the
 * program's. The HTML functions at the end go through the same engine and so may trigger or wait
 * for that load.
 */
#include "ui/TextModule.h"

#include "foundation/ConsoleLog.h"
#include "foundation/LoadedLibrary.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace tessaly {

namespace {

std::filesystem::path besideProgram()
{
    std::error_code ec;
    // The link names the running executable itself, so the result does not depend on the working
    // directory. If it cannot be read, the bare file name is used, which does.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(TextModule::kFileName) : program.parent_path() / TextModule::kFileName;
}

Result<TextEngine*> loadBesideProgram()
{
    Result<TextEngine*> loaded = TextModule::load(besideProgram());
    // Runs once per process, because the result is kept by engine(), so the error is not logged
    // for each piece of text.
    if (!loaded)
        ConsoleLog::error("no text can be drawn: " + loaded.error());
    return loaded;
}

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
constexpr Elf64_Half kMachine = EM_NONE; // not checked
#endif
// Notes are a few dozen bytes; more is not a module of ours.
constexpr std::uint64_t kNotesLimit = 64 << 10;
// Also bounds the segment table that check() allocates: 256 headers of 56 bytes are 14336 bytes.
constexpr Elf64_Half kHeadersLimit = 256;

// Closes the file on each of the many return paths in check(). Copying is deleted because two
// owners would close the same descriptor twice.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        // pread may deliver less than asked, so the loop goes on from where it stopped. An
        // interrupted call is repeated; end of file before `size` bytes counts as failure.
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The end of [offset, offset + size) when it lies inside a file of `fileSize` bytes.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    // Subtracts instead of adding, because offset + size could wrap around. For offset 90, size 20
    // and a file of 100, 20 <= 10 is false; the first test keeps the subtraction from going below
    // zero.
    return offset <= fileSize && size <= fileSize - offset;
}

std::string hex(const unsigned char* bytes, std::size_t count)
{
    const auto digit = [](unsigned value) { return static_cast<char>(value < 10 ? '0' + value : 'a' + (value - 10)); };
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: the byte 0x4f becomes "4f".
        text += digit(bytes[i] >> 4);
        text += digit(bytes[i] & 15);
    }
    return text;
}

// The GNU build id among the notes of one PT_NOTE segment; empty when none.
std::string buildIdIn(const std::vector<unsigned char>& notes)
{
    std::size_t at = 0;
    // Names and descriptions are padded to multiples of 4, so 5 takes up 8 and 4 stays 4.
    const auto aligned = [](std::size_t n) { return (n + 3) & ~std::size_t { 3 }; };
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr note {};
        // Copied out because the byte buffer is not an array of note headers and need not be read
        // as one.
        std::memcpy(&note, notes.data() + at, sizeof note);
        const std::size_t name = at + sizeof note;
        const std::size_t description = name + aligned(note.n_namesz);
        // Lengths come from the file, so they are compared with the buffer before anything is read
        // through them. The test of `description` must precede the subtraction, which would wrap
        // otherwise.
        if (note.n_namesz > notes.size() || note.n_descsz > notes.size() || description > notes.size()
            || note.n_descsz > notes.size() - description)
            return {};
        // The name is "GNU" with its terminating zero, hence 4. With a 12-byte header, the id of a
        // note at offset 0 starts at 16.
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(notes.data() + name, "GNU", 4) == 0)
            return hex(notes.data() + description, note.n_descsz);
        at = description + aligned(note.n_descsz);
    }
    return {};
}

} // namespace

Status TextModule::check(const std::filesystem::path& path)
{
    const std::string named = "the text module " + path.string();
    // O_NONBLOCK keeps the open from hanging on a named pipe, which the check for a regular file
    // then refuses.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return Status::failure(named + " cannot be opened: " + std::strerror(errno));
    struct stat status { };
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return Status::failure(named + " is not a file");
    const auto size = static_cast<std::uint64_t>(status.st_size);
    Elf64_Ehdr head {};
    if (!readAt(file.get(), &head, sizeof head, 0) || std::memcmp(head.e_ident, ELFMAG, SELFMAG) != 0
        || head.e_ident[EI_CLASS] != ELFCLASS64 || head.e_ident[EI_DATA] != ELFDATA2LSB || head.e_type != ET_DYN
        || (kMachine != EM_NONE && head.e_machine != kMachine))
        return Status::failure(named + " is not a shared library of this machine");
    // The entry size must match exactly, since the table is read straight into an array of
    // Elf64_Phdr.
    if (head.e_phentsize != sizeof(Elf64_Phdr) || head.e_phnum == 0 || head.e_phnum > kHeadersLimit)
        return Status::failure(named + " has no program headers a module has");
    // Where the file must reach: every header and every segment's bytes. A module cut short would
    // be mapped all the same and fault on the first page past its end.
    std::uint64_t needed = sizeof head;
    const auto reach = [&](std::uint64_t offset, std::uint64_t count) {
        // Sums that would overflow are held at UINT64_MAX, which no real file size reaches, so
        // they fail the comparison below and are reported as "more".
        needed = std::max(needed, offset > UINT64_MAX - count ? UINT64_MAX : offset + count);
    };
    reach(head.e_phoff, std::uint64_t { head.e_phnum } * sizeof(Elf64_Phdr));
    if (head.e_shoff != 0)
        reach(head.e_shoff, std::uint64_t { head.e_shnum } * head.e_shentsize);
    std::vector<Elf64_Phdr> segments(head.e_phnum);
    // The table is read only if it lies inside the file. If it does not, the reach() above has
    // already pushed `needed` past the size, and the test below refuses the file.
    if (inside(head.e_phoff, segments.size() * sizeof(Elf64_Phdr), size)
        && readAt(file.get(), segments.data(), segments.size() * sizeof(Elf64_Phdr), head.e_phoff))
        for (const Elf64_Phdr& segment : segments)
            reach(segment.p_offset, segment.p_filesz);
    if (needed > size)
        return Status::failure(named + " is cut short: " + std::to_string(size)
            + " bytes where its headers and segments need "
            + (needed == UINT64_MAX ? std::string("more") : std::to_string(needed)));

    // With no id to compare against, passing the structural checks is enough.
    const std::string_view expected = buildId();
    if (expected.empty())
        return {};
    std::string found;
    for (const Elf64_Phdr& segment : segments) {
        // Oversized note segments are skipped before a buffer of their size is allocated.
        if (segment.p_type != PT_NOTE || segment.p_filesz > kNotesLimit)
            continue;
        std::vector<unsigned char> notes(segment.p_filesz);
        if (!readAt(file.get(), notes.data(), notes.size(), segment.p_offset))
            return Status::failure(named + " cannot be read: " + std::strerror(errno));
        if (found = buildIdIn(notes); !found.empty())
            break;
    }
    // A module without any id leaves `found` empty, which differs from the non-empty expected id
    // and is refused too.
    if (found != expected)
        return Status::failure(named + " is not the one built with this program (build id "
            + (found.empty() ? std::string("none") : found) + ", expected " + std::string(expected) + ")");
    return {};
}

Result<TextEngine*> TextModule::load(const std::filesystem::path& path)
{
    // Must come before opening, since loading a shared library maps it and runs its initialisers.
    if (Status checked = check(path); !checked)
        return Result<TextEngine*>::failure(checked.error());
    auto library = LoadedLibrary::open(path.string());
    if (!library)
        return Result<TextEngine*>::failure("the text module " + library.error());
    using Entry = TextEngine* (*)();
    Entry entry = nullptr;
    if (!library->bind(entry, kEntry))
        return Result<TextEngine*>::failure(
            "the text module " + path.string() + " has no " + kEntry + ": not a text module of this build");
    TextEngine* engine = entry();
    // A null engine becomes a failure here, so callers that find a success can dereference the
    // pointer without testing it.
    if (!engine)
        return Result<TextEngine*>::failure("the text module " + path.string() + " made no engine");
    return engine;
}

// The reference stays valid for the life of the static. A failed load is kept as well, so there is
// no second attempt until the program restarts.
const Result<TextEngine*>& TextModule::engine()
{
    // A function-local static: a second caller waits for the first one's load.
    static const Result<TextEngine*> loaded = loadBesideProgram();
    return loaded;
}

void TextModule::startLoading()
{
    // Detached: the process may end before it does, and nothing waits for it but the first use.
    std::thread([] {
        // On failure the thread just ends; the error has been logged and stays available through
        // engine().
        if (const auto& loaded = engine())
            (*loaded)->startLoadingFonts();
    }).detach();
}

// Passes the load error on, so a missing module looks to the caller like any other failed parse.
Result<std::unique_ptr<HtmlPage>> HtmlPage::parse(std::string_view html, std::string url, PictureRequest pictures)
{
    const auto& loaded = TextModule::engine();
    if (!loaded)
        return Result<std::unique_ptr<HtmlPage>>::failure(loaded.error());
    return (*loaded)->parseHtml(html, std::move(url), std::move(pictures));
}

// Has no way to report an error, so an empty string stands for a module that did not load.
std::string HtmlPage::resolve(const std::string& base, const std::string& reference)
{
    const auto& loaded = TextModule::engine();
    return loaded ? (*loaded)->resolveUrl(base, reference) : std::string();
}

} // namespace tessaly
