#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::test {

struct ProcessRun {
    int status = -1; // the exit status; -1 when it did not exit (killed at the bound)
    std::string out;
    std::string err;
};

// `tessaly --headless ARGUMENTS` (the program beside the running test's) as a child process
// working in `folder`, its output kept in files there, bounded by `seconds` of real time. Under
// the leak checker, fontconfig's process-long caches are not counted as the game's leaks.
ProcessRun runTessaly(const std::filesystem::path& folder, const std::vector<std::string>& arguments, double seconds);

} // namespace tessaly::test
