// The garden from start to reconnect: the whole client in this process on the manual clock against
// the local server on a fixed clock, driven by garden_run.script one section at a time. After every
// section the client's balances and garden equal the server's; at the end the server's log of game
// calls equals the expected one, and a new headless process builds the same garden.
#include "app/GameViewController.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "script/ViewSelector.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "support/ExpectedFiles.h"
#include "support/GameSession.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::int64_t kServerClock = 1300000100;

fs::path runFile(const char* name)
{
    return fs::path(TESSALY_GARDEN_RUN_DIR) / name;
}

// The script's sections, each opened by a "## step NAME" line.
std::vector<std::pair<std::string, std::string>> sections(const std::string& script)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## step ", 0) == 0)
            out.push_back({ line.substr(8), "" });
        else if (!out.empty())
            out.back().second += line + "\n";
    }
    return out;
}

std::int64_t whole(const Json& v)
{
    if (v.is_number())
        return v.get<std::int64_t>();
    if (v.is_string())
        return std::stoll(v.get<std::string>());
    return -1;
}

// One building as both sides are compared: mdid, did, cell, rotation, stage.
Json piece(
    std::int64_t mdid, std::string did, std::int64_t x, std::int64_t z, std::int64_t rotation, std::int64_t stage)
{
    return Json { { "mdid", mdid }, { "did", std::move(did) }, { "x", x }, { "z", z }, { "rotation", rotation },
        { "stage", stage } };
}

// The bootstrap's placed records the client cannot build: an unknown did and a footprint outside
// the grid. They stay as they are on the server.
constexpr std::int64_t kUnknownDid = 20;
constexpr std::int64_t kOutsideGrid = 21;

Json withoutSkipped(const Json& list)
{
    Json out = Json::array();
    for (const Json& r : list)
        if (r["mdid"] != kUnknownDid && r["mdid"] != kOutsideGrid)
            out.push_back(r);
    return out;
}

Json sorted(Json list)
{
    std::sort(list.begin(), list.end(), [](const Json& a, const Json& b) { return a["mdid"] < b["mdid"]; });
    return list;
}

Json serverPieces(const Json& list)
{
    Json out = Json::array();
    for (const Json& r : list)
        out.push_back(piece(whole(r["mdid"]), r["did"].is_string() ? r["did"].get<std::string>() : r["did"].dump(),
            whole(r["loc_x"]), whole(r["loc_y"]), whole(r["b_rotation"]), whole(r["cur_stage"])));
    return sorted(out);
}

Json clientPieces(const std::optional<UserModel::DecorationList>& list)
{
    Json out = Json::array();
    for (const auto& r : list.value_or(UserModel::DecorationList {}))
        if (r)
            out.push_back(piece(r->mdid, r->didText(), r->m_x, r->m_z, r->b_rotation, r->cur_stage));
    return sorted(out);
}

// What "state garden" printed, in the same form.
Json dumpedPieces(const Json& list)
{
    Json out = Json::array();
    for (const Json& r : list)
        out.push_back(piece(r["mdid"], r["did"], r["x"], r["z"], r["rotation"], r.value("stage", -1)));
    return sorted(out);
}

struct Garden {
    Json balances;
    Json placed;
    Json inventory;
};

Garden clientGarden()
{
    auto models = ModelManager::getModelManagerInstance();
    auto user = models ? models->getModelAs<UserModel>(UserModel::kClassName) : nullptr;
    if (!user)
        return {};
    return { Json { { "silver", user->ingameCash() }, { "gold", user->realCash() },
                 { "reputation", user->reputation() }, { "xp", user->xp() } },
        clientPieces(user->museumDecorations()), clientPieces(user->getAllInventoryData()) };
}

Garden serverGarden(const Json& state)
{
    const Json& user = state["user"];
    return { Json { { "silver", whole(user["ingame_cash"]) }, { "gold", whole(user["real_cash"]) },
                 { "reputation", whole(user["reputation"]) }, { "xp", whole(user["xp"]) } },
        serverPieces(state["museum_decorations"]), serverPieces(state["user_inventory"]) };
}

// The log's entries in the order each launch of the game made its calls (its remoting response
// numbers "/N", counted from the meta data's call that opens a launch): the start-up's calls that
// go out together reach the server in any order.
Json inClientOrder(const std::vector<Json>& log)
{
    auto responseNumber = [](const Json& entry) {
        const std::string response = entry.value("response", std::string());
        return response.size() > 1 ? std::atoll(response.c_str() + 1) : 0LL;
    };
    std::vector<Json> ordered = log;
    auto launch = ordered.begin();
    while (launch != ordered.end()) {
        auto next = std::find_if(std::next(launch), ordered.end(),
            [](const Json& entry) { return entry.value("command", std::string()) == "service_meta.get_meta_data"; });
        std::stable_sort(
            launch, next, [&](const Json& a, const Json& b) { return responseNumber(a) < responseNumber(b); });
        launch = next;
    }
    return Json(ordered);
}

// The game's calls in the server's log: "command arguments", one a line, in the order the game
// made them; the start-up's independent commands in the order ExpectedFiles sorts them.
std::vector<std::string> gameCalls(const std::vector<Json>& log)
{
    std::vector<std::string> calls;
    for (const Json& entry : withStartupCommandsSorted(inClientOrder(log)))
        if (entry.contains("command"))
            calls.push_back(entry["command"].get<std::string>() + " "
                + (entry.contains("arguments") ? entry["arguments"].dump() : std::string("null")));
    return calls;
}

std::vector<std::string> expectedCalls()
{
    std::vector<std::string> calls;
    std::istringstream lines(readText(runFile("garden_run_expected_log.txt")));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        calls.push_back(line);
    }
    return calls;
}

// Both lists from the first entry that differs.
std::string difference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    if (at == expected.size() && at == actual.size())
        return {};
    std::ostringstream out;
    out << "the request log differs from entry " << at + 1 << "\nexpected:\n";
    for (std::size_t i = at; i < expected.size(); ++i)
        out << "  " << expected[i] << "\n";
    out << "actual:\n";
    for (std::size_t i = at; i < actual.size(); ++i)
        out << "  " << actual[i] << "\n";
    return out.str();
}

// The world's buildings as (did, cell, rotation), to set beside the placed records they were built
// from.
Json worldBuildings()
{
    Json out = Json::array();
    World* world = GameViewController::sharedInstance()->collaborators().world;
    if (!world)
        return out;
    for (const auto& building : world->buildingControllers()) {
        auto definition = std::dynamic_pointer_cast<DecorationVO>(building->staticData());
        out.push_back(Json { { "did", definition ? definition->did.value_or("") : "" }, { "x", building->gridX() },
            { "z", building->gridZ() }, { "rotation", building->rotation() } });
    }
    std::sort(out.begin(), out.end());
    return out;
}

Json drawnFrom(const Json& placed)
{
    Json out = Json::array();
    for (const Json& r : placed)
        if (r["did"] != "1502" && r["mdid"] != kOutsideGrid)
            out.push_back(
                Json { { "did", r["did"] }, { "x", r["x"] }, { "z", r["z"] }, { "rotation", r["rotation"] } });
    std::sort(out.begin(), out.end());
    return out;
}

// The commands the local server answers: from the player's state, or from a reply fixture of the
// demo content or of this run.
std::set<std::string> answeredCommands(const std::vector<fs::path>& replyFolders)
{
    std::set<std::string> known { "bootstrap.load", "user.getVO", "shop.buyItems", "shop.sellItem",
        "museum.get_decorations", "museum.decorate", "museum.upgradeDecoration", "museum.instantFinishWonder" };
    for (const fs::path& folder : replyFolders) {
        std::error_code error;
        for (const auto& file : fs::directory_iterator(folder, error)) {
            const std::string name = file.path().filename().string();
            const auto first = name.find('.');
            const auto second = first == std::string::npos ? first : name.find('.', first + 1);
            if (second != std::string::npos)
                known.insert(name.substr(0, second));
        }
    }
    return known;
}

class GardenRun : public GameSessionFixture {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.serverTime = kServerClock;
        return options;
    }

    void SetUp() override
    {
        // The trace ring only, no file: the skipped pieces' lines are read from it.
        TraceLogInit(4, false, "", 50, 3);
        GameSessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The run's bootstrap: the demo player's record with this run's placed list and inventory.
        Json bootstrap
            = Json::parse(readText(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json"));
        const Json overlay = Json::parse(readText(runFile("garden_run_bootstrap.json")));
        for (const char* list : { "museum_decorations", "user_inventory" })
            bootstrap["dataVO"][list] = overlay[list];
        ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
        ASSERT_TRUE(server().writeReply("friends.getAllFriends", readText(runFile("garden_run_friends.json"))).ok());
    }

    // The client's garden and balances equal the server's, read through its control endpoint.
    void expectSameGarden(const std::string& after)
    {
        auto state = server().playerState();
        ASSERT_TRUE(state.ok()) << state.error();
        const Garden server = serverGarden(*state);
        const Garden client = clientGarden();
        EXPECT_EQ(client.balances, server.balances) << "after " << after;
        EXPECT_EQ(withoutSkipped(client.placed), withoutSkipped(server.placed)) << "after " << after;
        EXPECT_EQ(client.inventory, server.inventory) << "after " << after;
    }

    // The text of a label on screen, by its identifier.
    std::string labelText(const std::string& id)
    {
        Window* window = session().context().window();
        auto selector = ViewSelector::parse("id:" + id);
        auto* label = window && selector ? dynamic_cast<Label*>(selector->find(*window)) : nullptr;
        return label ? label->text() : std::string("(no label " + id + ")");
    }

    static std::size_t queueSize() { return GameViewController::sharedInstance()->gameplayQueueSize(); }
};

TEST_F(GardenRun, TheScriptedRunKeepsClientAndServerOnTheSameGarden)
{
    auto before = server().playerState();
    ASSERT_TRUE(before.ok()) << before.error();
    std::size_t queueBefore = 0;
    for (const auto& [name, text] : sections(readText(runFile("garden_run.script")))) {
        queueBefore = queueSize();
        const Garden previous = clientGarden();
        auto outcome = session().runScript(text);
        if (!outcome.ok()) {
            ADD_FAILURE() << "step " << name << ": " << outcome.message << "\n" << session().output();
            break;
        }
        expectSameGarden(name);
        const Garden now = clientGarden();
        if (name == "ready" || name == "refused-move") {
            // The world holds what the placed list holds, but the pieces it cannot draw.
            EXPECT_EQ(worldBuildings(), drawnFrom(now.placed)) << name;
        }
        if (name == "ready") {
            // Each skipped piece says so in the trace.
            TempHome traces;
            TraceLogDumpRing(1 << 22, traces.root() / "trace.txt");
            const std::string trace = readText(traces.root() / "trace.txt");
            for (const char* line :
                { "placed building 9999 has no definition", "mdid=21 at (25, 25): footprint leaves" })
                EXPECT_NE(trace.find(line), std::string::npos) << line << " in " << trace.size() << " bytes of trace";
        } else if (name == "store") {
            // Built pieces leave the queue at their first tick; storing one puts nothing back on it.
            EXPECT_LE(queueSize(), queueBefore) << "nothing of the stored pavilion is on the game-play queue";
        } else if (name == "wonder") {
            EXPECT_EQ(labelText("wonderBarLabel").rfind("66%", 0), 0u)
                << "two of three: " << labelText("wonderBarLabel");
        } else if (name == "wonder-offer") {
            EXPECT_NE(labelText("neighborsNeeded").find('1'), std::string::npos) << labelText("neighborsNeeded");
            const std::string cost = labelText("wonderBuildCost");
            EXPECT_TRUE(cost.size() > 2 && cost.substr(cost.size() - 2) == " 1") << cost;
        } else if (name == "foreground") {
            EXPECT_EQ(now.balances, previous.balances) << "the refresh changes nothing";
            EXPECT_EQ(now.placed, previous.placed);
            EXPECT_EQ(now.inventory, previous.inventory);
        } else if (name == "finish-for-gold") {
            EXPECT_EQ(now.balances.value("gold", 0), previous.balances.value("gold", 0) - 1)
                << "the pagoda's last minutes cost one gold";
            const auto pagoda
                = std::find_if(now.placed.begin(), now.placed.end(), [](const Json& r) { return r["mdid"] == 13; });
            ASSERT_NE(pagoda, now.placed.end());
            EXPECT_EQ((*pagoda)["stage"], 1) << "built";
        } else if (name == "wonder-built") {
            EXPECT_EQ(now.balances.value("gold", 0), previous.balances.value("gold", 0) - 1)
                << "one gold for the missing neighbour";
        } else if (name == "refused-move") {
            const auto pond
                = std::find_if(now.placed.begin(), now.placed.end(), [](const Json& r) { return r["mdid"] == 22; });
            ASSERT_NE(pond, now.placed.end());
            EXPECT_EQ((*pond)["x"], 0) << "back on its confirmed cell";
            EXPECT_EQ((*pond)["z"], 0);
        }
    }
    const Garden end = clientGarden();
    // The garden the run ends with.
    Json expected = Json::parse(readText(runFile("garden_run_expected_garden.json")));
    Json actual { { "balances", end.balances }, { "placed", end.placed }, { "inventory", end.inventory } };
    EXPECT_EQ(actual, expected) << actual.dump(2);
    EXPECT_EQ(std::count_if(end.placed.begin(), end.placed.end(), [](const Json& r) { return r["did"] == "1301"; }), 1)
        << "the instantly built wonder is placed once";

    // The reconnect: a new process against the same server builds the same garden.
    TempHome folder;
    const fs::path dump = folder.root() / "dump.script";
    std::ofstream(dump) << "start\nwait notification system_ready\nclose-start-popups\nadvance 2\nstate garden\n";
    ProcessRun again = runTessaly(folder.root(),
        { "--environment", server().environmentUrl(), "--home", (folder.root() / "home").string(), "--script",
            dump.string() },
        120);
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    Json dumped;
    std::istringstream lines(again.out);
    for (std::string line; std::getline(lines, line);) {
        Json parsed = Json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.contains("garden"))
            dumped = parsed["garden"];
    }
    ASSERT_TRUE(dumped.is_object()) << again.out;
    EXPECT_EQ(dumpedPieces(dumped["placed"]), end.placed);
    EXPECT_EQ(dumpedPieces(dumped["inventory"]), end.inventory);

    // The records the client skipped are still on the server as they were.
    auto after = server().playerState();
    ASSERT_TRUE(after.ok()) << after.error();
    for (std::int64_t skipped : { kUnknownDid, kOutsideGrid }) {
        auto pieceOf = [&](const Json& state) {
            for (const Json& r : serverPieces(state["museum_decorations"]))
                if (r["mdid"] == skipped)
                    return r;
            return Json();
        };
        EXPECT_FALSE(pieceOf(*after).is_null()) << skipped;
        EXPECT_EQ(pieceOf(*after), pieceOf(*before)) << skipped;
    }

    // Every call was answered by the server's own state or fixtures, in the expected order.
    auto log = server().requestLog();
    ASSERT_TRUE(log.ok()) << log.error();
    const auto known
        = answeredCommands({ DevServerProcess::demoContentFolder() / "replies", server().contentFolder() / "replies" });
    for (const Json& entry : *log) {
        if (entry.contains("command")) {
            EXPECT_TRUE(known.contains(entry["command"].get<std::string>())) << "unknown command " << entry["command"];
        }
    }
    const std::string differs = difference(expectedCalls(), gameCalls(*log));
    EXPECT_TRUE(differs.empty()) << differs;
}

} // namespace
} // namespace tessaly::test
