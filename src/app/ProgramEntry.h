#pragma once

#include <filesystem>
#include <string_view>

namespace tessaly {

// The first thing the program does: start the trace logger, which from then on also keeps the
// console's lines (the debug ones only there). A build still carrying the placeholder bundle
// identifier logs (to the ring only) just once after a crash asked for it.
class ProgramEntry {
public:
    static constexpr const char* kLogFileName = "Logfile.txt";
    static constexpr const char* kPlaceholderBundleId = "SET_YOUR_BUNDLE_ID";
    static constexpr int kMaxLevel = 4;
    static constexpr int kMegabytesPerFile = 50;
    static constexpr int kNumberOfFiles = 3;

    // Answers whether the logger was started.
    static bool startTraceLog(std::string_view bundleIdentifier, const std::filesystem::path& cachesFolder);
};

} // namespace tessaly
