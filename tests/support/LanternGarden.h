#pragma once

#include "support/DevServerFixture.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace tessaly::test {

// The demo player's bootstrap reply with its garden made big: one expansion of `side` x `side`
// cells holding `buildings` stone lanterns in rows from the corner, nothing stored. For the
// benchmarks that load a big garden through the local server's "bootstrap.load".
inline std::string lanternGardenBootstrap(int side, int buildings)
{
    constexpr const char* kLanternDid = "1001";
    constexpr const char* kExpansionDid = "1502";
    std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json reply = nlohmann::json::parse(text.str());
    nlohmann::json& record = reply["dataVO"];
    for (nlohmann::json& d : record["decoration_definitions"])
        if (d["did"] == kExpansionDid) {
            d["width"] = side;
            d["length"] = std::to_string(side);
        }
    nlohmann::json placed = nlohmann::json::array();
    nlohmann::json piece = record["museum_decorations"][0];
    auto add = [&](int mdid, const char* did, int x, int z) {
        piece["mdid"] = mdid;
        piece["did"] = did;
        piece["loc_x"] = std::to_string(x);
        piece["loc_y"] = std::to_string(z);
        piece["cur_stage"] = "1";
        placed.push_back(piece);
    };
    add(1, kExpansionDid, 0, 0);
    for (int i = 0; i < buildings; ++i)
        add(100 + i, kLanternDid, i % side, i / side);
    record["museum_decorations"] = placed;
    record["user_inventory"] = nlohmann::json::array();
    return reply.dump();
}

} // namespace tessaly::test
