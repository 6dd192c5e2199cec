/*
 * Describes the device the program reports itself as, from given options with the host system's
 * answers as fallback, and keeps a persistent installation identifier. The descriptive fields are
 * settled in the constructor, while the identifier is read or made on first request and cached
 * under the object's own mutex. The memory figures are read afresh from the system at each call
 * and are 0 when they cannot be had. A separate mutex guards the process-wide current device,
 * which is created with default options on first use.
 */
#include "DeviceInfo.h"

#include "ApplicationHome.h"
#include "ConsoleLog.h"
#include "FileUtils.h"
#include "StringUtils.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <openssl/rand.h>
#include <random>
#include <sys/utsname.h>
#include <unistd.h>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

struct DeviceState {
    std::mutex mutex;
    std::shared_ptr<DeviceInfo> current;
};

DeviceState& state()
{
    static DeviceState s;
    return s;
}

// Keeps the leading digits and dots, then drops trailing dots: "6.8.0-45-generic" gives "6.8.0". A
// release that starts with no digit is returned whole.
std::string numericVersion(std::string_view release)
{
    std::size_t end = 0;
    while (end < release.size() && ((release[end] >= '0' && release[end] <= '9') || release[end] == '.'))
        ++end;
    while (end > 0 && release[end - 1] == '.')
        --end;
    return end == 0 ? std::string(release) : std::string(release.substr(0, end));
}

std::string hostName()
{
    // The zeroed buffer and the size one short keep the name terminated even if gethostname cuts
    // it off without a terminator.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

// Accepts lowercase hex only, so the caller lowers the case of stored text first.
bool isIdentifier(std::string_view text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string newIdentifier()
{
    std::array<unsigned char, 16> bits {};
    // Falls back to the standard library's random device when OpenSSL cannot supply bytes. Either
    // way 16 bytes become 32 hex digits, high half first: 0xA7 gives "a7".
    if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1) {
        std::random_device device;
        for (auto& b : bits)
            b = static_cast<unsigned char>(device());
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bits) {
        out += hex[b >> 4];
        out += hex[b & 0x0F];
    }
    return out;
}

} // namespace

DeviceInfo::DeviceInfo()
    : DeviceInfo(Options {})
{
}

DeviceInfo::DeviceInfo(Options options)
    : m_screen(options.screen)
    , m_identifierFile(std::move(options.identifierFile))
{
    utsname system {};
    bool haveSystem = ::uname(&system) == 0;
    // The default model follows the screen kind, so m_screen must already be set by the
    // initialiser list.
    m_model = options.model.value_or(m_screen == ScreenKind::Pad ? "iPad" : "iPhone");
    m_systemName = options.systemName.value_or(haveSystem ? system.sysname : "Linux");
    m_systemVersion = options.systemVersion.value_or(haveSystem ? numericVersion(system.release) : "0");
    m_machine = options.machine.value_or(haveSystem ? system.machine : "unknown");
    m_deviceName = options.deviceName.value_or(hostName());
    m_localeIdentifier
        = options.localeIdentifier.value_or(localeFromEnvironment([](const char* name) { return std::getenv(name); }));
}

namespace {

bool fileExistsOrIsSpecial(const fs::path& file)
{
    // Looks at the entry itself without following links, so a dangling link counts as present.
    // This lets the caller stay quiet when there is simply no file yet, and warn when something is
    // there but cannot be read.
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

} // namespace

std::string DeviceInfo::uniqueIdentifier() const
{
    fs::path file
        = m_identifierFile ? *m_identifierFile : ApplicationHome::current()->root() / std::string(kIdentifierFileName);
    // Held across the read and the write, so two threads asking this object at once cannot each
    // make a different identifier.
    std::lock_guard lock(m_mutex);
    // The cache is valid only for the path it came from: if the application home changes, the path
    // differs and the identifier is read again from the new place.
    if (!m_identifier.empty() && m_identifierSource == file)
        return m_identifier;
    std::string identifier;
    // An identifier is 36 characters: anything much longer is no identifier of ours.
    auto stored = readTextFile(file, kIdentifierFileLimit);
    if (!stored && fileExistsOrIsSpecial(file))
        ConsoleLog::warning("Installation identifier unreadable, making a new one: " + stored.error());
    if (stored) {
        std::string text = toLowerAscii(*stored);
        // Drops line ends and spaces after the identifier, including the newline written below.
        // Leading spaces are kept and make the text malformed.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        if (isIdentifier(text))
            identifier = text;
        else
            ConsoleLog::warning("Installation identifier file is malformed, making a new one: " + file.string());
    }
    if (identifier.empty()) {
        identifier = newIdentifier();
        // A bare file name has no parent folder to create.
        Status written = file.has_parent_path() ? createFolder(file.parent_path()) : Status();
        if (written)
            written = writeFileAtomically(file, identifier + "\n");
        // A failed save is only logged: the new identifier is still cached and returned, so it
        // holds for this object while the path stays the same, but a later run will not find it.
        if (!written)
            ConsoleLog::error("Installation identifier not saved: " + written.error());
    }
    m_identifier = identifier;
    m_identifierSource = file;
    return identifier;
}

std::uint64_t DeviceInfo::residentMemory()
{
    // Asked once a second at rest (and by every trace line): read into the stack, nothing made.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::array<char, 128> text {};
    // Reading one byte less than the buffer leaves a zero at the end, which the number parsing
    // below needs to stop.
    const ssize_t got = ::read(fd, text.data(), text.size() - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    // "size resident shared text lib data dt", in pages.
    char* end = nullptr;
    // Parsed only to step over the first field; the resident count is the second. With "5000 1200
    // ..." and 4096-byte pages the result is 1200 * 4096 = 4915200 bytes.
    std::strtoull(text.data(), &end, 10);
    if (end == text.data() || *end != ' ')
        return 0;
    const char* residentAt = end + 1;
    const unsigned long long pages = std::strtoull(residentAt, &end, 10);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (end == residentAt || pages == 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t DeviceInfo::anonymousMemory()
{
    auto rollup = readTextFile("/proc/self/smaps_rollup");
    if (!rollup)
        return 0;
    // The leading newline ties the match to the start of a line, so the name cannot match inside
    // another field's name.
    constexpr std::string_view kField = "\nAnonymous:";
    const auto at = rollup->find(kField);
    if (at == std::string::npos)
        return 0;
    // The kernel gives this figure in kB, and strtoll skips the padding before it: 2048 kB becomes
    // 2097152 bytes.
    const long long kilobytes = std::strtoll(rollup->c_str() + at + kField.size(), nullptr, 10);
    return kilobytes > 0 ? static_cast<std::uint64_t>(kilobytes) * 1024 : 0;
}

std::uint64_t DeviceInfo::physicalMemory()
{
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it cannot tell; without this test the casts would turn that into a
    // huge size.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::optional<ScreenKind> DeviceInfo::parseScreenKind(std::string_view text)
{
    std::string kind = toLowerAscii(text);
    if (kind == "pad" || kind == "ipad")
        return ScreenKind::Pad;
    if (kind == "phone" || kind == "iphone")
        return ScreenKind::Phone;
    if (kind == "retina" || kind == "iphone-retina" || kind == "retina-phone")
        return ScreenKind::RetinaPhone;
    return std::nullopt;
}

std::string DeviceInfo::localeFromEnvironment(const std::function<const char*(const char*)>& getenv)
{
    std::string locale;
    // The first variable with a non-empty value wins, and an empty one counts as unset: LC_ALL=""
    // with LANG="de_DE.UTF-8" gives "de_DE".
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = getenv(name);
        if (value && value[0] != '\0') {
            locale = value;
            break;
        }
    }
    // "zh_CN.UTF-8@modifier": the identifier is the part before the codeset and modifier.
    std::size_t cut = locale.find_first_of(".@");
    if (cut != std::string::npos)
        locale.erase(cut);
    // Tested after the cut, so that "C.UTF-8" is also recognised as "C" and gives the default.
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return "en_US";
    return locale;
}

std::shared_ptr<DeviceInfo> DeviceInfo::current()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.current)
        s.current = std::make_shared<DeviceInfo>();
    return s.current;
}

std::shared_ptr<DeviceInfo> DeviceInfo::install(std::shared_ptr<DeviceInfo> device)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The old device goes back to the caller, who can install it again later. Installing null
    // empties the slot, and the next current() builds a default device.
    std::shared_ptr<DeviceInfo> previous = std::move(s.current);
    s.current = std::move(device);
    return previous;
}

} // namespace tessaly
