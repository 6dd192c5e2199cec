// The game in its SDL window on a virtual display of the test's own, clicked by the window system's
// pointer as a desktop's mouse clicks it (the X server's test extension, the X server keeping the
// clicks' times): a double click on the store's first gold pack pays once, and a click on a
// building opens its status bubble. The script waits for each click with the game's clock held
// (click-wait), so the clicks land at the same moment of the game in every run. Skipped where Xvfb
// is not installed (scripts/setup installs it).
#include "XTestPointer.h"

#include "support/DevServerFixture.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kCredit = "credit.appStorePurchase";
// The iPad's screen in points: the window's pixels map onto it.
constexpr double kPointsWide = 1024;
constexpr double kPointsHigh = 768;

// The calls of the game-server command `command` among the server's logged requests (alone or in
// a batch).
std::size_t callsOf(DevServerProcess& server, const std::string& command)
{
    auto log = server.requestLog();
    if (!log)
        return 0;
    std::size_t count = 0;
    for (const Json& entry : *log) {
        if (entry.value("command", std::string()) == command)
            ++count;
        if (entry.contains("calls"))
            for (const Json& call : entry["calls"])
                if (call.value("command", std::string()) == command)
                    ++count;
    }
    return count;
}

class XClickWindow : public DevServerFixture {
protected:
    // The developer program in its window on a display of this test's own, running `script`;
    // `onOutput` sees the run's printed lines every 20 ms while it runs and may click meanwhile.
    ProcessRun launch(const std::string& script, const std::function<void(const std::vector<Json>&)>& onOutput)
    {
        const fs::path folder = m_folder.root();
        std::ofstream(folder / "run.script") << script;
        const ScopedVariable display("DISPLAY", m_display.name());
        ProcessOptions options;
        options.leakingLibraries.push_back("libdbus-1.so");
        options.ownGroup = true;
        const fs::path out = folder / "out.txt";
        options.signalWhen = [&] {
            onOutput(jsonLines(readText(out)));
            return false;
        };
        return runProcess(folder,
            { siblingProgram("tessaly-dev").string(), "--device", "ipad", "--edition", "zh_cn", "--environment",
                server().environmentUrl(), "--home", (folder / "home").string(), "--script",
                (folder / "run.script").string() },
            600, options);
    }

    // Clicks `clicks` times at the window point (in the iPad's points) through the X server; the
    // error, empty when the clicks were made.
    std::string clickAt(double x, double y, int clicks)
    {
        XTestPointer pointer;
        if (std::string error = pointer.open(m_display.name(), "Tessaly"); !error.empty())
            return error;
        const int px = static_cast<int>(std::lround(x * pointer.width() / kPointsWide));
        const int py = static_cast<int>(std::lround(y * pointer.height() / kPointsHigh));
        return pointer.click(px, py, clicks);
    }

    void SetUp() override
    {
        DevServerFixture::SetUp();
        if (!VirtualDisplay::program())
            GTEST_SKIP() << "Xvfb is not installed";
        const std::string error = m_display.start(m_folder.root());
        ASSERT_EQ(error, "");
    }

    TempHome m_folder;
    VirtualDisplay m_display;
};

// The purchase store's record of payments and receipts, as its control route answers it.
Json storeRecord(DevServerProcess& server)
{
    auto store = server.controlGet("/_control/store");
    return store ? Json::parse(*store, nullptr, false) : Json();
}

// Fault 1 by the window system's own double click: two presses 80 ms apart on the first gold
// pack's button make one payment at the purchase store, one credit at the server and one pack's
// gold, on the bars and on the server's record alike. A single click a second later is a new tap
// and pays again: the clicks reach the button, and a second payment would show.
TEST_F(XClickWindow, ADoubleClickOnTheGoldPackPaysOnce)
{
    const std::string script = "start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                               "tap id:topHud.goldButton\nwait state store.panel.rowCount 6 within 5\nadvance 1\n"
                               "store next purchased\nledger before\nstate store\n"
                               "click-wait 2\nadvance 3\nwait state store.pendingCount 0 within 10\nledger double\n"
                               "advance 1\nstore next purchased\nstate store\n"
                               "click-wait 3\nadvance 3\nwait state store.pendingCount 0 within 10\nledger single\n";
    std::string clicked;
    int storeLines = 0;
    Json afterDouble;
    std::size_t creditsAfterDouble = 0;
    const ProcessRun run = launch(script, [&](const std::vector<Json>& lines) {
        int seen = 0;
        for (const Json& line : lines) {
            if (!line.contains("store") || !line["store"].contains("panel") || ++seen <= storeLines)
                continue;
            ++storeLines;
            // The second time, the double click's work has ended: its record is taken first.
            if (storeLines == 2) {
                afterDouble = storeRecord(server());
                creditsAfterDouble = callsOf(server(), kCredit);
            }
            const Json& button = line["store"]["panel"]["rows"][0]["button"];
            const std::string error = clickAt(button[0].get<double>() + button[2].get<double>() / 2,
                button[1].get<double>() + button[3].get<double>() / 2, storeLines == 1 ? 2 : 1);
            if (clicked.empty())
                clicked = error;
        }
    });
    ASSERT_EQ(run.status, 0) << run.ending() << "\n" << run.out << run.err;
    ASSERT_EQ(storeLines, 2) << "the store's rows were not printed twice\n" << run.out;
    ASSERT_EQ(clicked, "");

    // The purchase store's record after the double click: one payment made, one receipt issued
    // and credited, for the pack whose gold is the figure its product ends in.
    EXPECT_EQ(afterDouble["payments"].size(), 1u) << "payments at the purchase store: " << afterDouble.dump();
    const Json& receipts = afterDouble["receipts"];
    ASSERT_EQ(receipts.size(), 1u) << afterDouble.dump();
    EXPECT_EQ(receipts[0]["credited"], true) << afterDouble.dump();
    EXPECT_EQ(creditsAfterDouble, 1u) << "credits at the server";
    const std::string product = receipts[0].value("product", std::string());
    ASSERT_NE(product.rfind('.'), std::string::npos) << afterDouble.dump();
    const long long packGold = std::stoll(product.substr(product.rfind('.') + 1));

    // The ledger's lines hold the bars and the server's record before, after the double click and
    // after the single one; each agreed.
    std::vector<Json> ledgers;
    for (const Json& line : jsonLines(run.out))
        if (line.contains("ledger"))
            ledgers.push_back(line["ledger"]);
    ASSERT_EQ(ledgers.size(), 3u) << run.out;
    for (const Json& ledger : ledgers)
        EXPECT_EQ(ledger["agreed"], true) << ledger.dump();
    const auto gold = [&](std::size_t i, const char* side) { return ledgers[i][side]["gold"].get<long long>(); };
    EXPECT_EQ(gold(1, "server") - gold(0, "server"), packGold) << "the double click";
    EXPECT_EQ(gold(1, "client") - gold(0, "client"), packGold) << "the double click";
    EXPECT_EQ(gold(2, "server") - gold(1, "server"), packGold) << "the single click";
    EXPECT_EQ(storeRecord(server())["receipts"].size(), 2u) << "the single click pays again";
    EXPECT_EQ(callsOf(server(), kCredit), 2u);
}

// A building's status bubble opened by the window system's click on the pavilion, pictured from
// the window's own pixels (the screenshot step reads the window back), iPad, zh_cn.
TEST_F(XClickWindow, AClickOnABuildingOpensItsStatusBubble)
{
    const std::string script = "start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                               "garden-point 2 2\nclick-wait 1\nwait view id:BuildingStatus within 2\nadvance 0.5\n"
                               "screenshot shots/status-bubble.png\nstate texts\n";
    std::string clicked;
    bool sent = false;
    const ProcessRun run = launch(script, [&](const std::vector<Json>& lines) {
        if (sent)
            return;
        for (const Json& line : lines) {
            if (!line.contains("point"))
                continue;
            sent = true;
            clicked = clickAt(line["point"][0].get<double>(), line["point"][1].get<double>(), 1);
            return;
        }
    });
    ASSERT_EQ(run.status, 0) << run.ending() << "\n" << run.out << run.err;
    ASSERT_TRUE(sent) << "the pavilion's point was never printed\n" << run.out;
    ASSERT_EQ(clicked, "");
    EXPECT_TRUE(fs::exists(m_folder.root() / "shots" / "status-bubble.png"));
    // The bubble's level line is among the texts shown, no picture (the garden name's ribbon)
    // drawn over it.
    bool level = false;
    for (const Json& line : jsonLines(run.out))
        if (line.contains("texts"))
            for (const Json& text : line["texts"])
                if (text.value("text", std::string()).rfind("等级", 0) == 0) {
                    level = true;
                    EXPECT_FALSE(text.contains("over")) << text.dump();
                }
    EXPECT_TRUE(level) << run.out;
}

} // namespace
} // namespace tessaly::test
