#pragma once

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
    TempFolder()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("tessaly-audio-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Collects console lines while alive.
class ConsoleLines {
public:
    ConsoleLines()
    {
        m_previous = ConsoleLog::setCaptureHook([this](LogLevel, const std::string& line) { lines.push_back(line); });
    }
    ~ConsoleLines() { ConsoleLog::setCaptureHook(m_previous); }
    bool contains(const std::string& text) const
    {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    ConsoleLog::CaptureHook m_previous;
};

} // namespace tessaly::test
