/*
 * Reads, writes, lists and removes files, describing system errors in the failures it returns.
 * Both whole-file readers share one template, and it opens files through the same bounded check as
 * the piecewise opener. Writes fill a temporary file beside the target and rename it into place;
 * the cleanup functions recognise leftovers by the infix the writer puts in their names. The only
 * state kept between calls is the test hook, behind a mutex.
 */
#include "FileUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

// Takes the error number as a parameter because close or unlink may change errno before the text
// is built.
std::string describeErrno(const std::string& what, const fs::path& path, int error)
{
    return what + " " + path.string() + ": " + std::strerror(error);
}

std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

// Read or replaced only while hookMutex() is held.
std::function<bool(const fs::path&)>& interruptionHook()
{
    static std::function<bool(const fs::path&)> hook;
    return hook;
}

// write may take only part of the buffer: of 100 bytes with 60 taken, the next call offers the
// last 40. On failure errno is left for the caller.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is only on disk once the folder is: the folder's failed sync is a failed write.
// A folder that cannot be opened for reading (no read permission) is left to the system.
bool syncFolder(const fs::path& folder, int& error)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    // EINVAL means the file does not support syncing, so it counts as done. errno is saved before
    // close can change it.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    error = errno;
    ::close(fd);
    return synced;
}

std::string describeSize(std::uint64_t bytes)
{
    if (bytes >= (std::uint64_t { 1 } << 20) && bytes % (std::uint64_t { 1 } << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

// The descriptor of a regular file of at most `limit` bytes, opened without following a link and
// without waiting (O_NONBLOCK: opening a FIFO for reading would wait for a writer; on a regular
// file it changes nothing).
Result<int> openBounded(const fs::path& path, std::uint64_t limit)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            return Result<int>::failure("cannot read " + path.string() + ": a symbolic link");
        return Result<int>::failure(describeErrno("cannot open", path, errno));
    }
    // Type and size come from the open descriptor, not the path, so they describe the file that
    // will be read even if the name is replaced meanwhile.
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        return Result<int>::failure(describeErrno("cannot read", path, error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode))
            return Result<int>::failure(describeErrno("cannot read", path, EISDIR));
        return Result<int>::failure("cannot read " + path.string() + ": not a regular file");
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return Result<int>::failure("cannot read " + path.string() + ": larger than " + describeSize(limit));
    }
    return fd;
}

template <class Container> Result<Container> readWhole(const fs::path& path, std::uint64_t limit)
{
    auto opened = openBounded(path, limit);
    if (!opened)
        return Result<Container>::failure(opened.error());
    const int fd = *opened;
    struct stat info { };
    Container out;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        out.reserve(static_cast<std::size_t>(info.st_size));
    // Read to the end rather than trusting the size (files under /proc report 0, a file may grow
    // while read), but never past the limit: one byte more than it tells a file too large.
    char buffer[65536];
    while (true) {
        // With a limit of 10 and 10 bytes read, room is 1: end of file then means success, while
        // one more byte makes room 0 and the next turn refuses. The inner min keeps the
        // subtraction from wrapping.
        const std::uint64_t room = limit + 1 - std::min<std::uint64_t>(out.size(), limit + 1);
        if (room == 0) {
            ::close(fd);
            return Result<Container>::failure("cannot read " + path.string() + ": larger than " + describeSize(limit));
        }
        ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, room)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            return Result<Container>::failure(describeErrno("cannot read", path, error));
        }
        if (n == 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return out;
}

} // namespace

Status createFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return Status::failure("cannot create folder " + folder.string() + ": " + ec.message());
    if (!fs::is_directory(folder, ec))
        return Status::failure("not a folder: " + folder.string());
    return {};
}

Result<std::vector<std::string>> listFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return Result<std::vector<std::string>>::failure("cannot list " + folder.string() + ": " + ec.message());
    std::vector<std::string> names;
    // A failed increment makes the iterator equal to end, so the check after the loop is what
    // keeps a partial listing from passing as whole.
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        names.push_back(it->path().filename().string());
    }
    if (ec)
        return Result<std::vector<std::string>>::failure("cannot list " + folder.string() + ": " + ec.message());
    std::sort(names.begin(), names.end());
    return names;
}

Result<std::vector<fs::path>> enumerateFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec)
        return Result<std::vector<fs::path>>::failure("cannot enumerate " + folder.string() + ": " + ec.message());
    std::vector<fs::path> paths;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        paths.push_back(it->path().lexically_relative(folder));
    }
    if (ec)
        return Result<std::vector<fs::path>>::failure("cannot enumerate " + folder.string() + ": " + ec.message());
    // Comparing paths directly would go by component and put "a/b" before "a-b"; as strings "a-b"
    // comes first, because '-' is a lower byte than '/'.
    std::sort(paths.begin(), paths.end(),
        [](const fs::path& a, const fs::path& b) { return a.generic_string() < b.generic_string(); });
    return paths;
}

Status removePath(const fs::path& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec)
        return Status::failure("cannot remove " + path.string() + ": " + ec.message());
    return {};
}

bool fileExists(const fs::path& path)
{
    std::error_code ec;
    // Follows links, so a link to a file answers true although readFile refuses to open it; an
    // error answers false.
    return fs::is_regular_file(path, ec);
}

bool folderExists(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

Result<bool> copyIfAbsent(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    // symlink_status does not follow a link, so even a dangling one at the destination counts as
    // existing and is left alone.
    if (fs::exists(fs::symlink_status(to, ec)))
        return false;
    auto bytes = readFile(from);
    if (!bytes)
        return Result<bool>::failure(bytes.error());
    if (auto written = writeFileAtomically(to, *bytes); !written)
        return Result<bool>::failure(written.error());
    return true;
}

// The order matters: content to disk, then the rename, then the folder, so that a flushed name
// does not point at content still only in memory. A failure before the rename leaves the target as
// it was.
Status writeFileAtomically(
    const fs::path& path, std::span<const std::uint8_t> bytes, WriteDurability durability, FileAccess access)
{
    const bool flush = durability == WriteDurability::Flushed;
    if (path.filename().empty())
        return Status::failure("no file name in " + path.string());
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    // The temporary file sits beside the target because rename cannot cross file systems. mkostemp
    // overwrites the six X's in place, so it gets a writable, NUL-terminated copy.
    std::string pattern = (folder / path.filename()).string();
    pattern += kAtomicWriteInfix;
    pattern += "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return Status::failure(describeErrno("cannot create a temporary file for", path, errno));
    // The buffer now holds the name really created. mkostemp makes the file 0600, and fchmod sets
    // the final mode without the umask narrowing it.
    fs::path temporary(name.data());
    ::fchmod(fd, access == FileAccess::OwnerOnly ? 0600 : 0644);
    if (!writeAll(fd, bytes.data(), bytes.size()) || (flush && ::fsync(fd) != 0)) {
        int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return Status::failure(describeErrno("cannot write", path, error));
    }
    // close can report a write error held back until then, so it is checked before the target is
    // replaced.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return Status::failure(describeErrno("cannot write", path, error));
    }
    std::function<bool(const fs::path&)> hook;
    {
        // The hook is copied under the lock and called after its release, so it may itself call
        // setAtomicWriteInterruption without a deadlock.
        std::lock_guard lock(hookMutex());
        hook = interruptionHook();
    }
    if (hook && !hook(temporary))
        return Status::failure("write of " + path.string() + " interrupted before rename");
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return Status::failure(describeErrno("cannot replace", path, error));
    }
    // This comes after the rename: on failure the target already has the new bytes, and only their
    // survival of a power loss is in doubt.
    if (int error = 0; flush && !syncFolder(folder, error))
        return Status::failure(describeErrno("cannot sync the folder of", path, error));
    return {};
}

namespace {

// A temporary file of writeFileAtomically: "<name>" + kAtomicWriteInfix + mkostemp's six characters.
bool isInterruptedWrite(const std::string& name)
{
    constexpr std::size_t kSuffix = 6;
    // The last infix counts, since the target's own name may contain one. In "save.dat.tmp-a1B2c3"
    // it is at 8, and 8 + 5 + 6 is the full length, 19.
    const std::size_t at = name.rfind(kAtomicWriteInfix);
    return at != std::string::npos && at > 0 && name.size() == at + kAtomicWriteInfix.size() + kSuffix
        && std::all_of(
            name.end() - kSuffix, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

} // namespace

std::size_t removeInterruptedWritesUnder(const fs::path& folder)
{
    std::size_t removed = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::none, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Trouble with one entry goes into its own error code, so it does not end the walk.
        // is_regular_file follows links, hence the separate symlink test.
        std::error_code gone;
        if (it->is_regular_file(gone) && !it->is_symlink(gone) && isInterruptedWrite(it->path().filename().string())
            && fs::remove(it->path(), gone))
            ++removed;
    }
    return removed;
}

std::size_t removeInterruptedWrites(const fs::path& target)
{
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // For the target "save", "save.tmp-Q1w2E3" matches, while "save" itself and "save2.tmp-Q1w2E3"
    // stay.
    const std::string prefix = target.filename().string() + std::string(kAtomicWriteInfix);
    std::size_t removed = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code gone;
            // A link or folder of that name is no write of ours: only regular files go.
            if (fs::is_regular_file(fs::symlink_status(it->path(), gone)) && fs::remove(it->path(), gone))
                ++removed;
        }
    }
    return removed;
}

Status writeFileAtomically(const fs::path& path, std::string_view bytes, WriteDurability durability, FileAccess access)
{
    return writeFileAtomically(path,
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), durability,
        access);
}

void setAtomicWriteInterruption(std::function<bool(const fs::path& temporary)> hook)
{
    std::lock_guard lock(hookMutex());
    interruptionHook() = std::move(hook);
}

Result<std::vector<std::uint8_t>> readFile(const fs::path& path, std::uint64_t limit)
{
    return readWhole<std::vector<std::uint8_t>>(path, limit);
}

Result<std::string> readTextFile(const fs::path& path, std::uint64_t limit)
{
    return readWhole<std::string>(path, limit);
}

Result<int> openRegularFile(const fs::path& path, std::uint64_t limit)
{
    // The size is checked only here, at opening; unlike readFile, nothing stops the caller from
    // reading past the limit if the file grows later.
    auto opened = openBounded(path, limit);
    if (!opened)
        return opened;
    // Pieces are read as they are needed: a regular file never makes a read wait long.
    const int flags = ::fcntl(*opened, F_GETFL);
    if (flags >= 0)
        ::fcntl(*opened, F_SETFL, flags & ~O_NONBLOCK);
    return opened;
}

// Checks the text of the name first, then where the path leads with links resolved. The answer is
// the unresolved joined path, and its entry need not exist.
Result<fs::path> safeJoin(const fs::path& folder, std::string_view untrustedName)
{
    using R = Result<fs::path>;
    if (untrustedName.empty())
        return R::failure("empty name");
    if (untrustedName.find('\0') != std::string_view::npos)
        return R::failure("name contains a NUL byte");
    if (untrustedName.find('\\') != std::string_view::npos)
        return R::failure("name contains a backslash");
    if (untrustedName.front() == '/')
        return R::failure("name is an absolute path");
    fs::path joined = folder;
    bool named = false;
    std::size_t start = 0;
    // Empty and "." parts are skipped, so "a//./b/" joins as "a" and "b", while "a/../b" is
    // refused even though it would stay inside.
    while (start <= untrustedName.size()) {
        std::size_t slash = untrustedName.find('/', start);
        std::size_t end = slash == std::string_view::npos ? untrustedName.size() : slash;
        std::string_view part = untrustedName.substr(start, end - start);
        if (part == "..")
            return R::failure("name climbs out of its folder");
        if (!part.empty() && part != ".") {
            joined /= fs::path(std::string(part));
            named = true;
        }
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (!named)
        return R::failure("name names no entry");
    // Symbolic links that already exist inside the folder must not lead out of it.
    std::error_code ec;
    // weakly_canonical resolves the part of a path that exists and keeps the rest, so a file yet
    // to be created can be checked too.
    fs::path realFolder = fs::weakly_canonical(folder, ec);
    if (ec)
        return R::failure("cannot resolve " + folder.string() + ": " + ec.message());
    fs::path realJoined = fs::weakly_canonical(joined, ec);
    if (ec)
        return R::failure("cannot resolve " + joined.string() + ": " + ec.message());
    // Compared by component, not by character: "/data/home2/a" is outside "/data/home" though its
    // text starts the same. joinedIt stops at the first component past the folder.
    auto [folderEnd, joinedIt]
        = std::mismatch(realFolder.begin(), realFolder.end(), realJoined.begin(), realJoined.end());
    // weakly_canonical keeps a trailing empty component for a folder given with a final "/".
    bool folderIsPrefix
        = folderEnd == realFolder.end() || (std::next(folderEnd) == realFolder.end() && folderEnd->empty());
    // With nothing left in realJoined the name resolves to the folder itself, for instance through
    // a link back to it, and not to an entry inside.
    if (!folderIsPrefix || joinedIt == realJoined.end())
        return R::failure("name leads outside its folder");
    return joined;
}

} // namespace tessaly
