// The local server's state in its database: a change writes only the rows it changed, a kill in
// the middle of a write leaves every change answered before it, a refused change of the circle is
// read back from the disk, and a state file in the earlier JSON form is read once and converted.
#include "GatewayClient.h"
#include "StateFile.h"
#include "TempFolder.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using devserver::StateFile;

// A player of a few members and a circle of many neighbours.
Value bigState(std::int64_t neighbours)
{
    Value list = Value::array();
    for (std::int64_t i = 0; i < neighbours; ++i)
        list.append(Value::dictionary({ { "uid", Value(std::to_string(100000 + i)) }, { "level", Value(i % 40) } }));
    return Value::dictionary(
        { { "player",
              Value::dictionary({ { "seeded", Value(true) },
                  { "user", Value::dictionary({ { "ingame_cash", Value("500") } }) }, { "placed", Value::array() } }) },
            { "social", Value::dictionary({ { "seeded", Value(true) }, { "neighbours", list } }) } });
}

struct RowCase {
    const char* name;
    std::function<void(Value& state)> change;
    std::size_t rows; // what the write of the change puts or removes
};

void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChangedRows : public ::testing::TestWithParam<RowCase> { };

TEST_P(ChangedRows, AreAllAWriteTouches)
{
    const RowCase& c = GetParam();
    TempFolder folder;
    const fs::path file = folder.path() / "state.json";
    Value state = bigState(1000);
    {
        StateFile first(file);
        ASSERT_TRUE(first.claim().ok());
        ASSERT_TRUE(first.read().ok());
        ASSERT_TRUE(first.write({ { "player", state["player"] }, { "social", state["social"] } }).ok());
        EXPECT_GT(first.lastWriteRows(), 1000u) << "the first write takes every neighbour";
    }
    StateFile store(file);
    ASSERT_TRUE(store.claim().ok());
    auto read = store.read();
    ASSERT_TRUE(read.ok() && *read) << (read ? "no state" : read.error());
    EXPECT_EQ(**read, state) << "the state as written";
    c.change(state);
    ASSERT_TRUE(store.write({ { "player", state["player"] }, { "social", state["social"] } }).ok());
    EXPECT_EQ(store.lastWriteRows(), c.rows);
    store.release();

    // What the next start reads, and what the dump prints, is the state after the change.
    StateFile next(file);
    ASSERT_TRUE(next.claim().ok());
    auto again = next.read();
    ASSERT_TRUE(again.ok() && *again);
    EXPECT_EQ(**again, state);
    auto dumped = StateFile::dumpJson(file);
    ASSERT_TRUE(dumped.ok()) << dumped.error();
    const Json json = Json::parse(*dumped);
    EXPECT_EQ(json["social"]["neighbours"].size(), state["social"]["neighbours"].size());
    EXPECT_EQ(json["player"]["user"],
        Json::parse(R"({"ingame_cash": ")" + stringValueOf(state["player"]["user"]["ingame_cash"]) + "\"}"));
}

INSTANTIATE_TEST_SUITE_P(StateStore, ChangedRows,
    ::testing::Values(RowCase { "Nothing", [](Value&) {}, 0 },
        RowCase { "Silver", [](Value& s) { Value(s["player"]["user"]).set("ingame_cash", Value("450")); }, 1 },
        RowCase { "ANeighbourAdded",
            [](Value& s) {
                Value(s["social"]["neighbours"]).append(Value::dictionary({ { "uid", Value("9") } }));
            },
            1 },
        RowCase { "ANeighbourChanged",
            [](Value& s) { Value(s["social"]["neighbours"].at(500)).set("level", Value(41)); }, 1 },
        RowCase { "TheLastNeighbourGone",
            [](Value& s) {
                Value shorter = Value::array();
                const Value& list = s["social"]["neighbours"];
                for (std::size_t i = 0; i + 1 < list.size(); ++i)
                    shorter.append(list.at(i));
                Value(s["social"]).set("neighbours", shorter);
            },
            1 },
        RowCase { "AMemberAdded", [](Value& s) { Value(s["player"]).set("nextMdid", Value(7)); }, 2 }),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

class StateStore : public ::testing::Test {
protected:
    DevServerOptions options() const
    {
        DevServerOptions made;
        made.stateFile = m_folder / "state.json";
        made.player = "cans";
        return made;
    }
    static bool nameGarden(DevServerProcess& server, const std::string& name)
    {
        return GatewayClient::classify(GatewayClient::call(
                   server.gatewayUrl(), "user.setGardenInfo", Value::array({ Value(name), Value(2) })))
            == "reply";
    }
    static std::string gardenName(DevServerProcess& server)
    {
        auto player = server.playerState();
        return player ? (*player)["user"].value("garden_name", std::string()) : std::string();
    }
    std::uintmax_t logSize() const
    {
        std::error_code error;
        const auto size = fs::file_size(m_folder / "state.json-wal", error);
        return error ? 0 : size;
    }

    TempFolder m_folder;
};

// A kill while the second change is being written (its log cut in the middle, as the kill
// leaves it): the next start has the first change and nothing of the second, and goes on.
TEST_F(StateStore, AKillInTheMiddleOfAWriteLeavesEveryChangeAnsweredBeforeIt)
{
    DevServerProcess server(options());
    ASSERT_TRUE(server.start().ok()) << server.serverOutput();
    ASSERT_TRUE(nameGarden(server, "First"));
    server.kill();
    const std::uintmax_t afterFirst = logSize();
    ASSERT_GT(afterFirst, 0u) << "a killed server's commits are in its log";

    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    ASSERT_TRUE(nameGarden(server, "Second"));
    server.kill();
    const std::uintmax_t afterSecond = logSize();
    ASSERT_GT(afterSecond, afterFirst);
    fs::resize_file(m_folder / "state.json-wal", afterFirst + (afterSecond - afterFirst) / 2);

    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    EXPECT_EQ(gardenName(server), "First");
    ASSERT_TRUE(nameGarden(server, "Third"));
    server.kill();
    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    EXPECT_EQ(gardenName(server), "Third");
    auto saved = DevServerProcess::savedState(m_folder / "state.json");
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ((*saved)["player"]["user"]["garden_name"], "Third") << "the dump reads a running server's state";
}

// A state file the server wrote as JSON is read once, converted in place (the server says so)
// and from then on kept in the database; the dump prints what the JSON held.
TEST_F(StateStore, AnEarlierJsonStateIsReadOnceAndConverted)
{
    Json earlier;
    {
        DevServerProcess seeding(options());
        ASSERT_TRUE(seeding.start().ok()) << seeding.serverOutput();
        seeding.stop();
        auto saved = DevServerProcess::savedState(m_folder / "state.json");
        ASSERT_TRUE(saved.ok()) << saved.error();
        earlier = *saved;
    }
    earlier["player"]["user"]["garden_name"] = "From JSON";
    m_folder.write("state.json", earlier.dump(1));

    DevServerProcess server(options());
    ASSERT_TRUE(server.start().ok()) << server.serverOutput();
    EXPECT_NE(server.serverOutput().find("converted"), std::string::npos) << server.serverOutput();
    EXPECT_EQ(gardenName(server), "From JSON");
    std::ifstream file(m_folder / "state.json", std::ios::binary);
    std::string head(15, '\0');
    file.read(head.data(), 15);
    EXPECT_EQ(head, "SQLite format 3");
    auto dumped = DevServerProcess::savedState(m_folder / "state.json");
    ASSERT_TRUE(dumped.ok()) << dumped.error();
    EXPECT_EQ(*dumped, earlier);

    ASSERT_TRUE(nameGarden(server, "In the database"));
    server.stop();
    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    EXPECT_EQ(server.serverOutput().find("converted"), std::string::npos) << "read once";
    EXPECT_EQ(gardenName(server), "In the database");
}

// A change of the circle and the player at once (a gift accepted from the inbox) that the disk
// cannot take: both are read back from the disk, so the refused gift is still in the inbox and not
// in the inventory; with room again it is accepted once, and a restart has it.
TEST_F(StateStore, ARefusedChangeOfTheCircleIsUndoneFromTheDisk)
{
    DevServerOptions made;
    made.stateFile = m_folder / "state.json";
    DevServerProcess server(made);
    ASSERT_TRUE(server.start().ok()) << server.serverOutput();
    const auto call = [&](const char* command, Value arguments) {
        return GatewayClient::call(server.gatewayUrl(), command, std::move(arguments));
    };
    const auto inboxIds = [&] {
        std::vector<std::string> ids;
        const Value inbox = call("requests.get", Value::array({ Value::dictionary({ { "type", "-1" } }) })).root();
        for (const Value& request : inbox["payload"]["requestInboxVOList"].items())
            ids.push_back(stringValueOf(request["request_id"]));
        return ids;
    };
    const auto storedCount
        = [&] { return call("bootstrap.load", Value::array()).root()["dataVO"]["user_inventory"].size(); };
    const std::vector<std::string> before = inboxIds();
    ASSERT_NE(std::find(before.begin(), before.end(), "711"), before.end()) << "the demo's first gift";
    const std::size_t stored = storedCount();
    const std::string written = StateFile::dumpJson(m_folder / "state.json").value();

    ASSERT_TRUE(server.limitFileSize(16).ok());
    EXPECT_EQ(GatewayClient::classify(call("requests.accept", Value::array({ Value("711") }))), "error 507 notify");
    EXPECT_EQ(inboxIds(), before);
    EXPECT_EQ(storedCount(), stored);
    EXPECT_EQ(StateFile::dumpJson(m_folder / "state.json").value(), written);

    ASSERT_TRUE(server.limitFileSize(std::nullopt).ok());
    EXPECT_EQ(GatewayClient::classify(call("requests.accept", Value::array({ Value("711") }))), "reply");
    server.kill();
    ASSERT_TRUE(server.restart().ok()) << server.serverOutput();
    const std::vector<std::string> after = inboxIds();
    EXPECT_EQ(std::find(after.begin(), after.end(), "711"), after.end());
    EXPECT_EQ(after.size() + 1, before.size());
    EXPECT_EQ(storedCount(), stored + 1);
}

} // namespace
} // namespace tessaly::test
