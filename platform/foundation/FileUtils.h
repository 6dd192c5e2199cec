#pragma once

#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// File helpers over std::filesystem that report failures as results instead of throwing.

// Creates the folder and any missing parents; an existing folder is success.
Status createFolder(const std::filesystem::path& folder);
// Names of the folder's entries (not "." or ".."), sorted bytewise.
Result<std::vector<std::string>> listFolder(const std::filesystem::path& folder);
// Every file and folder below `folder`, as paths relative to it, sorted bytewise; symbolic links
// are listed but not followed.
Result<std::vector<std::filesystem::path>> enumerateFolder(const std::filesystem::path& folder);
// Removes a file or a whole folder; a path that does not exist is success.
Status removePath(const std::filesystem::path& path);
bool fileExists(const std::filesystem::path& path);
bool folderExists(const std::filesystem::path& path);

// Copies a file unless the destination exists; answers whether it copied. The copy appears
// whole or not at all.
Result<bool> copyIfAbsent(const std::filesystem::path& from, const std::filesystem::path& to);

// How far a write goes before it answers. A file the game needs after a crash or a power loss
// (settings, markers, receipts) is flushed to disk with its folder; a copy of what the server
// hands out again (the content cache) is only renamed into place, so the caller never waits for
// the disk. A power loss can then leave such a file empty: its reader must take that for a loss.
enum class WriteDurability { Flushed, Renamed };

// Who may read the file written: everyone (0644), or its owner alone (0600) for a file that holds
// a receipt or a login's token, which other users of the machine must not read.
enum class FileAccess { Shared, OwnerOnly };

// Writes through a temporary file in the same folder, renamed over the target when complete, so
// that a crash leaves either the old file or the new one, never a mixture.
Status writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
    WriteDurability durability = WriteDurability::Flushed, FileAccess access = FileAccess::Shared);
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
    WriteDurability durability = WriteDurability::Flushed, FileAccess access = FileAccess::Shared);
// The temporary files of writeFileAtomically are named "<target name>" + this + a random suffix.
inline constexpr std::string_view kAtomicWriteInfix = ".tmp-";

// Removes the temporary files that writes of `target` left when their process ended before the
// rename (a kill, a power loss); answers how many went. Only for a caller that alone writes
// `target` (it holds the lock of its folder or file): a live write's file would go too.
std::size_t removeInterruptedWrites(const std::filesystem::path& target);
// The same for every file under `folder` (its subfolders too, links not followed): for the one
// process that holds the whole folder (the game its home).
std::size_t removeInterruptedWritesUnder(const std::filesystem::path& folder);

// For tests: called when the temporary file is complete, before the rename. Answering false
// stops the write there, as a crash at that moment would (the temporary file stays behind,
// the target is untouched) and the write reports a failure. An empty hook removes it.
void setAtomicWriteInterruption(std::function<bool(const std::filesystem::path& temporary)> hook);

// How much a reader takes from one file of the home, the bundle cache or the local server's state
// unless it names a limit of its own. A file past its limit is refused before anything is
// allocated for it: a sparse file of 20 GB costs its reader nothing.
inline constexpr std::uint64_t kFileReadLimit = std::uint64_t { 64 } << 20;
// Settings, receipts, identifiers and lists the game keeps for itself: small by nature, and read
// whole at every start.
inline constexpr std::uint64_t kSettingsFileLimit = std::uint64_t { 2 } << 20;

// Reads a regular file whole, up to `limit` bytes. The last component is opened without following
// a symbolic link (a link planted in the home could lead to a device or out of it), and anything
// but a regular file (a folder, a FIFO, a device) is refused without waiting on it: a FIFO left
// where a file belongs would otherwise block the reader for ever. A file larger than `limit`, or
// one that grows past it while read, is refused.
Result<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path, std::uint64_t limit = kFileReadLimit);
Result<std::string> readTextFile(const std::filesystem::path& path, std::uint64_t limit = kFileReadLimit);

// Opens a regular file for reading as readFile does (no link followed, nothing but a regular
// file, never waiting), for a reader that takes it in pieces (a streamed track). The descriptor
// is close-on-exec and blocking again; the caller closes it. `limit` bounds the file's size.
Result<int> openRegularFile(const std::filesystem::path& path, std::uint64_t limit = kFileReadLimit);

// Joins a name that came from outside (a server, an archive, a catalogue) to a folder and
// refuses anything that could land outside it: an empty name, an absolute path, ".."
// components, NUL bytes, backslashes, a name that is only "." components, or a path that
// leaves the folder through a symbolic link that already exists. The name may have "/" parts.
Result<std::filesystem::path> safeJoin(const std::filesystem::path& folder, std::string_view untrustedName);

} // namespace tessaly
