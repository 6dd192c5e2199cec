/*
 * Gives a test its own directory on disk, which lasts exactly as long as the object that made it.
 */
#pragma once

#include "foundation/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessaly::test {

// A unique temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and
        // afterwards holds the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        // Empty means mkdtemp failed and there is nothing to remove.
        if (!m_path.empty())
            removePath(m_path);
    }
    // A copy's destructor would delete the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // An absolute argument replaces the folder instead of being appended.
    std::filesystem::path operator/(std::string_view relative) const { return m_path / relative; }

    // Writes a file, making its folders.
    void write(std::string_view relative, std::string_view bytes) const
    {
        const auto target = m_path / relative;
        createFolder(target.parent_path());
        writeFileAtomically(target, bytes);
    }

private:
    std::filesystem::path m_path;
};

} // namespace tessaly::test
