// Chapter one in a sitting, by a finger only, in the real game against the local server: the
// tutorial's walk and then chapter-one-walk.script in one run, headless and in the SDL window on a
// virtual display. At the end the client's figures (gold, silver, energy, experience, level,
// reputation, the placed buildings, the inventory and the quests) are the server's record of the
// player, and the chapter's scenes were played in about half an hour of a player's time.
#include "NewPlayerRun.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test::newplayer {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::int64_t walkNumber(const Json& value)
{
    if (value.is_number())
        return value.get<std::int64_t>();
    if (value.is_string() && !value.get<std::string>().empty())
        return std::stoll(value.get<std::string>());
    return -1;
}

// Pieces by their id: their building and, for a placed one, its cell.
std::map<std::int64_t, std::string> walkPieces(const Json& list, bool placed, const char* xKey, const char* zKey)
{
    std::map<std::int64_t, std::string> byId;
    for (const Json& piece : list)
        byId[walkNumber(piece["mdid"])] = std::to_string(walkNumber(piece["did"]))
            + (placed ? " at " + std::to_string(walkNumber(piece[xKey])) + "," + std::to_string(walkNumber(piece[zKey]))
                      : "");
    return byId;
}

struct WalkDriver {
    const char* name;
    const char* device;
    bool window;
};

// The walk as the device plays it: on a phone a scene's tile takes two presses (the first enlarges
// it), so its tile is pressed twice where the iPad presses the tile or its play button once.
std::string onDevice(const std::string& walk, bool phone)
{
    if (!phone)
        return walk;
    std::istringstream lines(walk);
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        for (const std::string tap : { "tap id:tilePlay-", "tap id:tile-" }) {
            if (line.rfind(tap, 0) == 0) {
                const std::string tile = "tap id:tile-" + line.substr(tap.size());
                line = tile + "\nadvance 1\n" + tile;
                break;
            }
        }
        text += line + "\n";
    }
    return text;
}

void PrintTo(const WalkDriver& driver, std::ostream* out)
{
    *out << driver.name;
}

class ChapterOneWalk : public DevServerFixture, public ::testing::WithParamInterface<WalkDriver> {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.stateFile = m_folder.root() / "server-state.json";
        return options;
    }

    TempHome m_folder;
};

TEST_P(ChapterOneWalk, AFingerPlaysChapterOneAndTheClientShowsWhatTheServerHolds)
{
    std::optional<fs::path> xvfb;
    if (GetParam().window) {
        xvfb = xvfbRun();
        if (!xvfb)
            GTEST_SKIP() << "xvfb-run is not installed";
    }
    const fs::path scripts(TESSALY_E2E_SCRIPTS);
    std::string walk = readText(scripts / "tutorial-walk.script") + readText(scripts / "chapter-one-walk.script");
    ASSERT_NE(walk.find("tap id:sceneSelectHome"), std::string::npos);
    walk = onDevice(walk, std::string(GetParam().device) != "ipad");
    // Its pictures go to the run's folder, not to the tree's.
    for (std::size_t at = walk.find("pictures/"); at != std::string::npos; at = walk.find("pictures/", at))
        walk.replace(at, 9, "shots/");
    const fs::path folder = m_folder.root();
    fs::create_directories(folder / "shots");
    std::ofstream(folder / "walk.script") << walk;

    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tessaly";
    std::vector<std::string> arguments;
    if (xvfb)
        arguments = { xvfb->string(), "-a", "-s", "-screen 0 1024x768x24" };
    arguments.insert(arguments.end(),
        { program.string(), "--device", GetParam().device, "--edition", "zh_cn", "--environment",
            server().environmentUrl(), "--home", (folder / "home").string(), "--script",
            (folder / "walk.script").string() });
    if (!xvfb)
        arguments.insert(arguments.begin() + 1, "--headless");
    ProcessOptions options;
    options.leakingLibraries.push_back("libdbus-1.so");
    options.ownGroup = true;
    const ProcessRun run = runProcess(folder, arguments, 900, options);
    ASSERT_EQ(run.status, 0) << run.err;
    // Every sound and piece of music the walk asked for was in the bundle.
    for (const std::string* log : { &run.out, &run.err }) {
        const std::size_t missing = log->find("missing from the bundle");
        EXPECT_EQ(missing, std::string::npos) << log->substr(missing == std::string::npos ? 0 : missing, 300);
    }

    // Every stage was met: the energy ran short, a level came with its popup, and the chapter's
    // last scene was played.
    const Json hud = lastState(run.out, "hud")["top"];
    const Json garden = lastState(run.out, "garden");
    const Json quests = lastState(run.out, "quests")["quests"];
    ASSERT_TRUE(hud.is_object() && garden.is_object() && quests.is_array()) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("\"levelUp\":{\"level\":\"3\""), std::string::npos) << "no level-up popup for level 3";
    for (const char* picture : { "walk-03-energy-short.png", "walk-04-level-up.png", "walk-14-chapter-one.png" })
        EXPECT_TRUE(fs::exists(folder / "shots" / picture)) << picture;

    // The server's record of the player, as its state file keeps it.
    const Json state = Json::parse(readText(folder / "server-state.json"), nullptr, false);
    ASSERT_TRUE(state.is_object());
    const Json& player = state["player"];
    const Json& user = player["user"];
    EXPECT_EQ(walkNumber(hud["labels"]["level"]), 3);
    EXPECT_EQ(std::to_string(walkNumber(user["xp"])), hud["labels"]["xp"].get<std::string>());
    EXPECT_EQ(hud["energy"].get<std::int64_t>(), walkNumber(user["energy"]));
    EXPECT_EQ(hud["maxEnergy"].get<std::int64_t>(), walkNumber(user["max_energy"]));
    EXPECT_EQ(std::to_string(walkNumber(user["reputation"])), hud["labels"]["reputation"].get<std::string>());
    EXPECT_EQ(garden["silver"].get<std::int64_t>(), walkNumber(user["ingame_cash"]));
    EXPECT_EQ(garden["gold"].get<std::int64_t>(), walkNumber(user["real_cash"]));
    EXPECT_EQ(walkPieces(garden["placed"], true, "x", "z"), walkPieces(player["placed"], true, "loc_x", "loc_y"));
    EXPECT_EQ(walkPieces(garden["inventory"], false, "", ""), walkPieces(player["inventory"], false, "", ""));
    std::map<std::string, bool> clientQuests, serverQuests;
    for (const Json& quest : quests)
        clientQuests[quest["qid"].get<std::string>()] = quest["complete"].get<bool>();
    for (const Json& quest : player["quests"])
        serverQuests[quest["qid"].get<std::string>()] = walkNumber(quest["count"]) > 0;
    EXPECT_EQ(clientQuests, serverQuests);
    // The server scored every scene of the chapter, its last one (opened by the
    // pavilion's reputation) among them.
    std::set<std::string> scored;
    for (const Json& score : user["scene_scores"])
        scored.insert(std::to_string(walkNumber(score["mid"])));
    for (const char* mid : { "28", "1001", "1002", "1003", "1004" })
        EXPECT_EQ(scored.count(mid), 1u) << "scene " << mid << " was not played";
    // The quests of chapter one's walk were collected: none of them is left.
    for (const char* qid : { "1", "2", "3", "6" })
        EXPECT_EQ(serverQuests.count(qid), 0u) << "quest " << qid;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ChapterOneWalk,
    ::testing::Values(WalkDriver { "ipad", "ipad", false }, WalkDriver { "phone", "iphone", false },
        WalkDriver { "retinaPhone", "iphone-retina", false }, WalkDriver { "ipadWindow", "ipad", true },
        WalkDriver { "retinaPhoneWindow", "iphone-retina", true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test::newplayer
