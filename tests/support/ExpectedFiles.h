#pragma once

// What the runs that compare against an expected file beside the tests share: whether the files
// are to be written anew, and the read of a JSON file.

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

} // namespace tessaly::test
