/*
 * Unpacks zip archives with minizip, from a file or from a block of memory, into a target folder.
 * Both entry points open the archive their own way, hand it to extractAll and close it whatever
 * the outcome. extractAll walks the archive's directory, and an entry has to pass checkEntryName,
 * the link test and safeJoin before its folder is created or extractEntry writes it. One running
 * byte count is shared by the whole walk, so the size limit covers the archive and not a single
 * file. The first failure ends the walk.
 */
#include "AssetManager/SceneArchive.h"

#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tessaly {

namespace fs = std::filesystem;

namespace {

constexpr int kHostUnix = 3;
constexpr std::size_t kMaxNameLength = 1024;
constexpr std::size_t kChunk = 64 * 1024;

// minizip's file functions over a block of memory, read only.
struct MemoryArchive {
    const std::uint8_t* data = nullptr;
    ZPOS64_T size = 0;
    // Stays within 0..size: memoryRead clips its count and memorySeek refuses a target past the
    // end, so size - position can't wrap below zero.
    ZPOS64_T position = 0;
};

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode)
{
    if (mode & ZLIB_FILEFUNC_MODE_WRITE)
        return nullptr;
    static_cast<MemoryArchive*>(opaque)->position = 0;
    return opaque;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* archive = static_cast<MemoryArchive*>(stream);
    const ZPOS64_T left = archive->size - archive->position;
    // At position 90 of 100 a request for 64 bytes copies 10 and returns 10. At the end the count
    // is 0 and memcpy is skipped, which also covers an empty span with a null pointer.
    const uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
    if (count > 0)
        std::memcpy(buffer, archive->data + archive->position, count);
    archive->position += count;
    return count;
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream)
{
    return static_cast<MemoryArchive*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* archive = static_cast<MemoryArchive*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = archive->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = archive->size; break;
    default: return -1;
    }
    // Compared by subtraction so that a huge offset can't wrap around: with size 100 and position
    // 40, a SEEK_CUR of 60 lands on 100 and 61 is refused.
    if (offset > archive->size - base)
        return -1;
    archive->position = base + offset;
    return 0;
}

// Nothing to release: the caller owns the bytes, and the MemoryArchive lives on the stack of
// unzipBytes.
int ZCALLBACK memoryClose(voidpf, voidpf)
{
    return 0;
}
int ZCALLBACK memoryError(voidpf, voidpf)
{
    return 0;
}

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isLink(const unz_file_info64& info)
{
    // Unix hosts keep the file mode in the upper 16 bits of the external attributes. For
    // external_fa 0xA1FF0000 the mode is 0xA1FF, whose type bits 0xA000 are S_IFLNK.
    const unsigned long mode = (info.external_fa >> 16) & 0xFFFF;
    return (info.version >> 8) == kHostUnix && (mode & S_IFMT) == S_IFLNK;
}

// Writes the current entry to `path`, counting bytes against the limit.
Status extractEntry(unzFile zip, const fs::path& path, std::uint64_t& written, std::uint64_t limit)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return Status::failure("cannot open entry " + path.filename().string());
    // An existing link at the path is replaced, never followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        unzCloseCurrentFile(zip);
        return Status::failure("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    std::vector<char> buffer(kChunk);
    Status status;
    for (;;) {
        const int count = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (count == 0)
            break;
        if (count < 0) {
            status = Status::failure("damaged entry " + path.filename().string());
            break;
        }
        // written never exceeds limit, so the subtraction can't wrap. With limit 100 and 90
        // written, a chunk of 10 passes and one of 11 fails before any of it reaches the disk.
        if (static_cast<std::uint64_t>(count) > limit - written) {
            status = Status::failure("archive unpacks to more than " + std::to_string(limit) + " bytes");
            break;
        }
        written += static_cast<std::uint64_t>(count);
        std::size_t done = 0;
        // write may take fewer bytes than asked or be interrupted by a signal, so the rest of the
        // chunk is offered again.
        while (done < static_cast<std::size_t>(count)) {
            const ssize_t n = ::write(fd, buffer.data() + done, static_cast<std::size_t>(count) - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                status = Status::failure("cannot write " + path.string());
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (!status)
            break;
    }
    ::close(fd);
    // minizip reports a CRC mismatch when an entry read to its end is closed, so the result
    // matters even after a clean read. An earlier failure keeps its own message.
    const int closed = unzCloseCurrentFile(zip);
    if (status && closed != UNZ_OK)
        status = Status::failure("damaged entry " + path.filename().string() + " (check failed)");
    return status;
}

Status extractAll(unzFile zip, const fs::path& target, const SceneArchive::Limits& limits)
{
    unz_global_info64 global {};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return Status::failure("not a zip archive");
    if (global.number_entry > limits.maxEntries)
        return Status::failure("archive holds too many entries");
    if (Status created = createFolder(target); !created)
        return created;
    int step = unzGoToFirstFile(zip);
    std::uint64_t written = 0;
    std::size_t entries = 0;
    while (step == UNZ_OK) {
        // Counted again while walking, as number_entry is only what the archive claims.
        if (++entries > limits.maxEntries)
            return Status::failure("archive holds too many entries");
        unz_file_info64 info {};
        char name[kMaxNameLength + 1] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return Status::failure("damaged archive directory");
        // Checked before the string is built: the buffer holds kMaxNameLength bytes and a
        // terminator, and a longer length would read past it.
        if (info.size_filename > kMaxNameLength)
            return Status::failure("entry name too long");
        // Built from the stated length, so a NUL inside the name survives for checkEntryName to
        // find.
        const std::string entry(name, info.size_filename);
        if (Status checked = SceneArchive::checkEntryName(entry); !checked)
            return checked;
        if (isLink(info))
            return Status::failure("entry is a link: " + entry);
        const bool isFolder = entry.back() == '/';
        const std::string_view relative = isFolder ? std::string_view(entry).substr(0, entry.size() - 1) : entry;
        // The entry "./" is cut to "." and stands for the target itself, which already exists; a
        // file can't have such a name.
        if (relative.empty() || relative == "." || relative == "./") {
            if (!isFolder)
                return Status::failure("entry without a name");
        } else {
            auto path = safeJoin(target, relative);
            if (!path)
                return Status::failure("entry leaves the scene folder: " + entry + " (" + path.error() + ")");
            if (isFolder) {
                if (Status created = createFolder(*path); !created)
                    return created;
            } else {
                // An archive may list a file without an entry for its folder.
                if (Status created = createFolder(path->parent_path()); !created)
                    return created;
                if (Status extracted = extractEntry(zip, *path, written, limits.maxUnpackedBytes); !extracted)
                    return extracted;
            }
        }
        step = unzGoToNextFile(zip);
    }
    if (step != UNZ_END_OF_LIST_OF_FILE)
        return Status::failure("damaged archive directory");
    return {};
}

} // namespace

Status SceneArchive::checkEntryName(std::string_view name)
{
    if (name.empty())
        return Status::failure("entry without a name");
    if (name.find('\0') != std::string_view::npos)
        return Status::failure("entry name holds a NUL byte");
    if (name.front() == '/')
        return Status::failure("absolute entry name: " + std::string(name));
    if (name.find('\\') != std::string_view::npos)
        return Status::failure("entry name holds a backslash: " + std::string(name));
    if (name.size() >= 2 && isAsciiAlpha(name[0]) && name[1] == ':')
        return Status::failure("entry name holds a drive letter: " + std::string(name));
    // Whole parts are compared: "a/../b" is refused, "a..b" passes.
    for (const std::string& part : split(name, "/")) {
        if (part == "..")
            return Status::failure("entry name leaves its folder: " + std::string(name));
    }
    return {};
}

bool SceneArchive::isValidSceneName(std::string_view name)
{
    if (name.empty() || name.size() > 128)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = isAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
        // A dot counts only from the second character on, which rules out "." and ".." as folder
        // names.
        if (!plain && !(i > 0 && c == '.'))
            return false;
    }
    return true;
}

Status SceneArchive::unzip(const fs::path& archive, const fs::path& target, const Limits& limits)
{
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return Status::failure("cannot open archive " + archive.string());
    Status status = extractAll(zip, target, limits);
    unzClose(zip);
    return status;
}

Status SceneArchive::unzipBytes(std::span<const std::uint8_t> bytes, const fs::path& target, const Limits& limits)
{
    // minizip reads through this object until unzClose, so it has to outlive zip.
    MemoryArchive archive { bytes.data(), bytes.size(), 0 };
    zlib_filefunc64_def functions {};
    functions.zopen64_file = memoryOpen;
    functions.zread_file = memoryRead;
    functions.zwrite_file = memoryWrite;
    functions.ztell64_file = memoryTell;
    functions.zseek64_file = memorySeek;
    functions.zclose_file = memoryClose;
    functions.zerror_file = memoryError;
    functions.opaque = &archive;
    unzFile zip = unzOpen2_64("memory", &functions);
    if (!zip)
        return Status::failure("not a zip archive");
    Status status = extractAll(zip, target, limits);
    unzClose(zip);
    return status;
}

} // namespace tessaly
