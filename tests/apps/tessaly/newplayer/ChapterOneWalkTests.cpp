// Chapter one by a finger only, in the real game against the local server: the tutorial's walk and
// then chapter-one-walk.script, headless and in the SDL window on a virtual display. The game is
// killed outright at stages of the walk and a new process goes on from there on the same home and
// server. After every stage and every relaunch the walk's "ledger" steps compare the bars (gold,
// silver, energy and its maximum, experience, level, reputation) with the server's record, and
// after every process the server's --state file holds what the bars last showed, each figure in
// the form it started in. At the end the placed buildings, the inventory and the quests are the
// server's too, and the chapter's scenes were played in about half an hour of a player's time.
#include "NewPlayerRun.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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

// Where the walk's game is killed (SIGKILL, right after the ledger of `point`) and a new process
// launched on the same home and server, which plays `resume` and then the rest of the walk.
struct Relaunch {
    const char* point;
    const char* resume;
};

// Past the tutorial the ready garden opens the newspaper; its Done hands over to the social popup
// (once a launch: the walk's newspaper of the next day then closes without it).
constexpr const char* kNewspaperPutAway = "wait view id:NewsPaper within 10\n"
                                          "advance 4\n"
                                          "newspaper done\n"
                                          "advance 2\n"
                                          "tap id:socialDone\n"
                                          "advance 1\n";

constexpr Relaunch kRelaunches[] = {
    // Stage "14" saved: the tutorial goes on at its quest button.
    { "stage-14", "tutorial-wait 16 within 10\n" },
    // Stage "16" saved, the statue's present paid: at the guide before the quest's reward.
    { "stage-16", "tutorial-wait 28 within 10\n" },
    { "first-quest", kNewspaperPutAway },
    { "level-three", kNewspaperPutAway },
    { "pavilion-upgraded", kNewspaperPutAway },
    { "chapter-one", kNewspaperPutAway },
};

// The killed game waits here for its end: the kill lands long before this time has passed.
constexpr const char* kAwaitTheKill = "advance 600\n";

// The figures a ledger compares, under the names it prints them, and the server's fields.
constexpr std::pair<const char*, const char*> kLedgerFigures[] = {
    { "gold", "real_cash" },
    { "silver", "ingame_cash" },
    { "energy", "energy" },
    { "maxEnergy", "max_energy" },
    { "xp", "xp" },
    { "reputation", "reputation" },
};

// How a relaunched part begins: the launch, what the game shows on it put away, and the ledger.
// The first part's launch is the walk's own (empty `resume`).
std::string launch(const char* resume)
{
    if (!*resume)
        return {};
    return std::string("start\nwait notification system_ready\n") + resume + "ledger relaunched\n";
}

// The walk cut at the relaunch points: each part but the first begins with a launch and `resume`.
std::vector<std::string> walkParts(const std::string& walk)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    const char* resume = "";
    for (const Relaunch& relaunch : kRelaunches) {
        const std::string line = "ledger " + std::string(relaunch.point) + "\n";
        const std::size_t at = walk.find(line, from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the walk has no \"" << line << "\"";
            return {};
        }
        parts.push_back(launch(resume) + walk.substr(from, at + line.size() - from) + kAwaitTheKill);
        from = at + line.size();
        resume = relaunch.resume;
    }
    parts.push_back(launch(resume) + walk.substr(from) + "state hud\n");
    return parts;
}

// Every ledger a run printed, in order.
std::vector<Json> ledgers(const std::string& out)
{
    std::vector<Json> found;
    for (Json& state : jsonLines(out))
        if (state.contains("ledger"))
            found.push_back(std::move(state["ledger"]));
    return found;
}

class ChapterOneWalk : public DevServerFixture, public ::testing::WithParamInterface<WalkDriver> {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.stateFile = m_folder.root() / "server-state.json";
        return options;
    }

    Json stateFile() const
    {
        auto state = DevServerProcess::savedState(m_folder.root() / "server-state.json");
        return state ? *state : Json();
    }

    TempHome m_folder;
};

TEST_P(ChapterOneWalk, AFingerPlaysChapterOneAndTheClientShowsWhatTheServerHolds)
{
    // Under the sanitizers the headless iPad walks chapter one; the window's driver is walked
    // there by the tutorial's window walk (a window's walk composes every frame on the processor,
    // in sanitized code: two and a half times the headless walk's time).
    if (sanitizedVariant(std::string(GetParam().name) != "ipad"))
        GTEST_SKIP() << "the phones' walks and the window's run in the plain build";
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
    const fs::path folder = m_folder.root();
    const std::string shots = (folder / "shots").string() + "/";
    for (std::size_t at = walk.find("pictures/"); at != std::string::npos; at = walk.find("pictures/", at))
        walk.replace(at, 9, shots);
    fs::create_directories(folder / "shots");
    const std::vector<std::string> parts = walkParts(walk);
    ASSERT_EQ(parts.size(), std::size(kRelaunches) + 1);

    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tessaly-dev";
    std::string out;
    Json firstUser;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const bool killed = part + 1 < parts.size();
        const std::string name = "walk-" + std::to_string(part);
        SCOPED_TRACE(name + (part > 0 ? " after " + std::string(kRelaunches[part - 1].point) : std::string()));
        const fs::path runFolder = folder / name;
        fs::create_directories(runFolder);
        std::ofstream(runFolder / "walk.script") << parts[part];
        std::vector<std::string> arguments;
        if (xvfb)
            arguments = { xvfb->string(), "-a", "-s", "-screen 0 1024x768x24" };
        arguments.insert(arguments.end(),
            { program.string(), "--device", GetParam().device, "--edition", "zh_cn", "--environment",
                server().environmentUrl(), "--home", (folder / "home").string(), "--script",
                (runFolder / "walk.script").string() });
        if (!xvfb)
            arguments.insert(arguments.begin() + 1, "--headless");
        ProcessOptions options;
        options.leakingLibraries.push_back("libdbus-1.so");
        options.ownGroup = true;
        if (killed) {
            // Killed outright once the point's ledger is printed: nothing of the game's own is
            // saved on the way out.
            const std::string mark = "\"ledger\":{\"name\":\"" + std::string(kRelaunches[part].point) + "\"";
            options.signal = SIGKILL;
            options.signalWhen
                = [file = runFolder / "out.txt", mark] { return readText(file).find(mark) != std::string::npos; };
        }
        const ProcessRun run = runProcess(runFolder, arguments, 900, options);
        if (killed)
            ASSERT_EQ(run.signal, SIGKILL) << run.ending() << "\n" << run.err << run.out.substr(0, 3000);
        else
            ASSERT_EQ(run.status, 0) << run.err;
        out += run.out;
        // Every sound and piece of music the walk asked for was in the bundle.
        for (const std::string* log : { &run.out, &run.err }) {
            const std::size_t missing = log->find("missing from the bundle");
            EXPECT_EQ(missing, std::string::npos) << log->substr(missing == std::string::npos ? 0 : missing, 300);
        }

        // The process's ledgers agreed (a disagreement ends the script), the relaunched one's from
        // its start; the state file holds what the bars last showed, each figure in the form it
        // started in.
        const std::vector<Json> checked = ledgers(run.out);
        ASSERT_FALSE(checked.empty()) << run.out.substr(0, 3000);
        if (part > 0) {
            EXPECT_EQ(checked.front()["name"], "relaunched") << "the relaunch's first ledger";
        }
        for (const Json& ledger : checked)
            EXPECT_TRUE(ledger["agreed"].get<bool>()) << ledger.dump();
        const Json state = stateFile();
        ASSERT_TRUE(state.is_object());
        const Json& user = state["player"]["user"];
        if (firstUser.is_null())
            firstUser = user;
        const Json& shown = checked.back()["client"];
        for (const auto& [figure, field] : kLedgerFigures) {
            EXPECT_EQ(shown[figure].get<std::int64_t>(), walkNumber(user[field])) << figure;
            EXPECT_EQ(user[field].type(), firstUser[field].type())
                << field << " was " << firstUser[field].dump() << ", now " << user[field].dump();
        }
    }

    // Every stage was met: the energy ran short, a level came with its popup, and the chapter's
    // last scene was played.
    const Json hud = lastState(out, "hud")["top"];
    const Json garden = lastState(out, "garden");
    const Json quests = lastState(out, "quests")["quests"];
    ASSERT_TRUE(hud.is_object() && garden.is_object() && quests.is_array()) << out.substr(0, 2000);
    EXPECT_NE(out.find("\"levelUp\":{\"level\":\"3\""), std::string::npos) << "no level-up popup for level 3";
    for (const char* picture : { "walk-03-energy-short.png", "walk-04-level-up.png", "walk-14-chapter-one.png" })
        EXPECT_TRUE(fs::exists(folder / "shots" / picture)) << picture;
    std::size_t walkLedgers = 0;
    for (std::size_t at = walk.find("\nledger "); at != std::string::npos; at = walk.find("\nledger ", at + 1))
        ++walkLedgers;
    EXPECT_EQ(ledgers(out).size(), walkLedgers + std::size(kRelaunches)) << "a ledger was not printed";

    // The server's record of the player, as its state file keeps it.
    const Json state = stateFile();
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
