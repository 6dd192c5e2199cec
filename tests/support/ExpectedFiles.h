#pragma once

// What the runs that compare against an expected file beside the tests share: whether the files
// are to be written anew, and the read of a JSON file.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tessaly::test {

// Whether the expected files are to be written anew: the test program's --rewrite-expected or
// TESSALY_REWRITE_EXPECTED=1. A commit that changes one says why.
inline bool rewriteExpectedRequested()
{
    if (const char* env = std::getenv("TESSALY_REWRITE_EXPECTED"); env && std::string(env) == "1")
        return true;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(in, argument, '\0'))
        if (argument == "--rewrite-expected")
            return true;
    return false;
}

// The file's JSON; a discarded value when it is missing or not JSON.
inline nlohmann::json readJsonFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// Commands the game sends on its own once the start-up is done, each from a path of its own (the
// push token's registration a run-loop turn after the ready notice, the cross-promotion offers as
// the start-up ends): their order among themselves is not the game's to keep.
inline bool isIndependentStartupCommand(const nlohmann::json& entry)
{
    const std::string command = entry.value("command", std::string());
    return command == "user.registerDeviceToken" || command == "xpromo.getOffers";
}

// A request log ({"command", "arguments"} entries) with each run of consecutive independent
// start-up commands sorted by command: two runs that sent them in either order compare equal.
inline nlohmann::json withStartupCommandsSorted(nlohmann::json log)
{
    if (!log.is_array())
        return log;
    std::size_t i = 0;
    while (i < log.size()) {
        if (!isIndependentStartupCommand(log[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < log.size() && isIndependentStartupCommand(log[end]))
            ++end;
        std::stable_sort(log.begin() + std::ptrdiff_t(i), log.begin() + std::ptrdiff_t(end),
            [](const nlohmann::json& a, const nlohmann::json& b) { return a["command"] < b["command"]; });
        i = end;
    }
    return log;
}

} // namespace tessaly::test
