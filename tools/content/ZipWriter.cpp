/*
 * Builds a zip archive by letting minizip write a temporary file, which is then read back and
 * deleted. Entries go in as ordered by the caller; the first failure ends the loop and is the one
 * reported. The process id and a counter in the file name keep parallel calls and processes apart.
 */
#include "ZipWriter.h"

#include "foundation/FileUtils.h"

#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <filesystem>

namespace tessaly::content {

namespace fs = std::filesystem;

namespace {
// The high byte 3 marks Unix as the host system, so that readers take the upper half of
// external_fa as a Unix mode.
constexpr int kMadeByUnix = 3 << 8 | 20;
}

Result<std::string> ZipWriter::write(const std::vector<Entry>& entries)
{
    // minizip writes to a file; the archive comes back through a private temporary one.
    static std::atomic<int> counter { 0 };
    const fs::path temporary = fs::temp_directory_path()
        / ("tessaly-zip-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".zip");
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return Result<std::string>::failure("cannot create " + temporary.string());
    Status status;
    for (const Entry& entry : entries) {
        zip_fileinfo info {};
        info.tmz_date.tm_year = 2011;
        info.tmz_date.tm_mon = 2; // March (0-based)
        info.tmz_date.tm_mday = 1;
        info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
        const int method = entry.stored ? 0 : Z_DEFLATED;
        const int level = entry.stored ? 0 : 9;
        // The negative window size asks for raw deflate data without a zlib header, as the zip
        // format requires.
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, 0, 0)
            != ZIP_OK) {
            status = Status::failure("cannot add " + entry.name);
            break;
        }
        if (!entry.bytes.empty()
            && zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) != ZIP_OK)
            status = Status::failure("cannot write " + entry.name);
        // The entry is closed even after a failed write; testing status keeps the earlier error
        // from being replaced.
        if (zipCloseFileInZip(zip) != ZIP_OK && status)
            status = Status::failure("cannot close " + entry.name);
        if (!status)
            break;
    }
    // Closing writes the archive's directory and releases the handle, so it comes before reading
    // and happens after a failure too.
    if (zipClose(zip, nullptr) != ZIP_OK && status)
        status = Status::failure("cannot finish the archive");
    Result<std::string> bytes = status ? readTextFile(temporary) : Result<std::string>::failure(status.error());
    removePath(temporary);
    return bytes;
}

} // namespace tessaly::content
