/*
 * Gives the audio tests a scratch folder that lives as long as the object holding it.
 */
#pragma once

#include "support/ConsoleCapture.h"

#include "foundation/ConsoleLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace tessaly::test {

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    // The random number keeps test programs running side by side out of each other's folders.
    TempFolder()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("tessaly-audio-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    // The error_code form does not throw on a file system error, which in a destructor would end
    // the program.
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace tessaly::test
