#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::content {

// Writes a zip archive with minizip's zip API, deterministically (fixed dates). Entries keep the
// names given, unchecked, so tests can make damaged and hostile archives too.
class ZipWriter {
public:
    struct Entry {
        std::string name;
        std::string bytes;
        // Unix mode kept in the external attributes (0120777 marks a link); 0 writes none.
        std::uint32_t unixMode = 0100644;
        bool stored = false; // no compression
    };

    static Result<std::string> write(const std::vector<Entry>& entries);
};

} // namespace tessaly::content
