// The hidden-object side from launch to the garden against the local server, on the manual clock:
// the tea house played to its end, a blitz round in a neighbour's garden, and the same run with a
// fault at one point. Every game-server command from "system_ready" on, in the order the game made
// them, is compared with expected_hog_requests.json; run the test with --rewrite-expected (or
// TESSALY_REWRITE_EXPECTED=1) to write the file anew, and say why in the commit that changes it.
#include "AssetManager/SceneAssetManager.h"
#include "foundation/RunLoop.h"
#include "hog/play/FinalScorePanelController.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/HogBottomHudController.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/SceneDefinitionReader.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/UIHOGScene.h"
#include "quests/QuestUIManager.h"
#include "server/missions/HOGModel.h"
#include "server/player/UserModel.h"
#include "shell/ViewManager.h"
#include "support/ExpectedFiles.h"
#include "support/GameSession.h"
#include "support/ReadyMark.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include "ZipWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kRunDir = TESSALY_HOG_RUN_DIR;
const fs::path kExpectedFile = kRunDir / "expected_hog_requests.json";

constexpr const char* kTeaHouseMission = "1001";
constexpr const char* kTeaHouseScene = "scene_tea_house";
constexpr const char* kBlitzMission = "1101";
constexpr const char* kNeighbour = "10002";
// Developer builds reach a scene through the console's cheat load; the log names the plain load
// the build without a console sends: the blitz load when the scene is a neighbour's.
constexpr const char* kCheatLoad = "start_scene.cheat_load";
constexpr const char* kLoad = "start_scene.load";
constexpr const char* kBlitzLoad = "start_scene.loadblitz";
constexpr const char* kPlayer = "10001";

// The run's own player: the demo record at level 10 with goggles in stock and the energy for its
// plays (below the maximum, so the bar's refill runs throughout): back in the garden it is above
// half of it (no energy offer).
Status writeRunPlayer(DevServerProcess& server)
{
    Json record = readJsonFile(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
    const Json player = readJsonFile(kRunDir / "hog_player.json");
    if (record.is_discarded() || player.is_discarded())
        return Status::failure("the player record or its overrides are not JSON");
    record["dataVO"]["user"].update(player);
    return server.writeReply("bootstrap.load", record.dump(2));
}

// The game-server commands the server saw after entry `afterSeq`, with their arguments, in the
// order the game made them (its remoting response numbers "/N"): two calls started in one pass
// reach the server in either order.
Json commandsAfter(DevServerProcess& server, std::uint64_t afterSeq)
{
    auto log = server.requestLog();
    if (!log)
        return Json::array();
    std::vector<std::pair<long long, Json>> commands;
    for (const Json& entry : *log) {
        if (entry.value("seq", std::uint64_t { 0 }) <= afterSeq || !entry.contains("command"))
            continue;
        std::string command = entry["command"].get<std::string>();
        if (command == kCheatLoad)
            command = entry["arguments"].value("uid", "") == kPlayer ? kLoad : kBlitzLoad;
        const std::string response = entry.value("response", std::string());
        const long long number = response.size() > 1 ? std::atoll(response.c_str() + 1) : 0;
        commands.push_back({ number, { { "command", command }, { "arguments", entry.value("arguments", Json()) } } });
    }
    std::stable_sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json out = Json::array();
    for (auto& [number, command] : commands)
        out.push_back(std::move(command));
    return out;
}

std::uint64_t lastSeq(DevServerProcess& server)
{
    auto log = server.requestLog();
    return log && !log->empty() ? log->back().value("seq", std::uint64_t { 0 }) : 0;
}

// Empty when `actual` starts with the first `count` entries of `expected` (all when count is -1
// and the lengths agree; the independent start-up commands in either order); otherwise the first
// difference.
std::string firstDifference(const Json& expectedLog, const Json& actualLog, std::ptrdiff_t count = -1)
{
    const Json expected = withStartupCommandsSorted(expectedLog);
    const Json actual = withStartupCommandsSorted(actualLog);
    const std::size_t wanted = count < 0 ? expected.size() : std::min<std::size_t>(count, expected.size());
    for (std::size_t i = 0; i < wanted; ++i) {
        if (i >= actual.size())
            return "request " + std::to_string(i + 1) + ": expected " + expected[i].dump() + ", the run ended";
        if (expected[i] != actual[i])
            return "request " + std::to_string(i + 1) + ": expected " + expected[i].dump() + "\n  but got "
                + actual[i].dump();
    }
    if (count < 0 && actual.size() > expected.size())
        return "request " + std::to_string(expected.size() + 1) + ": unexpected " + actual[expected.size()].dump();
    return {};
}

// The index just past the first request for `command` in `expected` (the fault's own request).
std::ptrdiff_t throughFirst(const Json& expected, std::string_view command)
{
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i]["command"] == command)
            return std::ptrdiff_t(i + 1);
    return std::ptrdiff_t(expected.size());
}

// Commands the local server answers from the player's state rather than from a fixture.
constexpr const char* kStateCommands[] = { "shop.buyItems", "shop.sellItem", "museum.get_decorations",
    "museum.decorate", "museum.upgradeDecoration", "museum.instantFinishWonder" };

// A reply fixture for the command: "<command>.json" or one chosen by an argument,
// "<command>.<name>=<value>.json".
bool hasFixture(const fs::path& content, const std::string& command)
{
    std::error_code ec;
    for (const auto& file : fs::directory_iterator(content / "replies", ec)) {
        const std::string name = file.path().filename().string();
        if (name == command + ".json" || (name.rfind(command + ".", 0) == 0 && name.find('=') != std::string::npos))
            return true;
    }
    return false;
}

// The run's road, in pieces the fault runs share, so their finds fall at the same times.
// From the garden through the scene selection: the main tab, the first chapter's first tile, the
// loading screen, the scene.
const std::string kTapTheFirstTile = std::string("select-panel\nadvance 1\nexpect view id:SceneSelectPanel\n")
    + "tap id:mainTab\nadvance 0.5\ntap id:tilePlay-" + kTeaHouseMission + "\n";
// The story's dialogue before the scene is read to its end first.
const std::string kEnterTeaHouse
    = kTapTheFirstTile + "scene-wait loading\ndialogue close within 20\nscene-wait playing within 10\nadvance 1.5\n";
// Two finds a second apart: a combo.
const std::string kComboFinds = "tap-listed 2 every 1\n";
// The first listed item's picture (a tap takes a tick of the clock).
const std::string kItemPicture = "tap id:itemSlot0\nexpect view id:itemPicturePanel\n";
// One after a pause, then the spotlight on a sought item, run out.
const std::string kPauseFindAndSpotlight = "advance 8\ntap-listed 1\nadvance 1\ntap "
                                           "id:hogBottomHud/outlet:btnHint\nexpect view id:hintSpotlight\nadvance 3\n";
// The lens, run out, then the rest; the save goes out 2 s after the last find.
const std::string kGogglesUse = "tap id:hogBottomHud/outlet:btnGoggle\n";
const std::string kLastFinds = "advance 13\ntap-listed all every 1\n";
const std::string kRestOfTheFinds = kLastFinds + "advance 2\n";
// The result panel opens on the save's reply; its tally, then the step to its final score.
const std::string kTallyToItsEnd = "advance 1\nexpect view id:FinalScorePanel\nadvance 4\n";
// The story's dialogue after the scene stands between the panel and the garden.
const std::string kReturnFromThePanel
    = "tap id:returnToGardenButton\ndialogue close within 20\nscene-wait garden within 5\nadvance 2\n";
// The whole play from the scene to the garden, for the fault runs.
const std::string kWholePlay = kComboFinds + kItemPicture + kPauseFindAndSpotlight + kGogglesUse + kRestOfTheFinds;

// The listed items' titles in the bottom bar's slots.
std::vector<std::string> slotTitles()
{
    std::vector<std::string> titles;
    for (const auto& slot : HogBottomHudController::getInstance()->slots())
        if (slot && !slot->currentTitle().empty())
            titles.push_back(slot->currentTitle());
    return titles;
}

bool isPlainAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string labelText(const std::shared_ptr<Label>& label)
{
    return label && !label->isHidden() ? label->text() : std::string("(hidden)");
}

class HogRunTest : public GameSessionFixture {
protected:
    void SetUp() override
    {
        // The scene asset manager lives as long as the process and keeps the first session's cache
        // folder: a second run in one process could not load a scene. CTest runs each case alone.
        static int runsInThisProcess = 0;
        if (++runsInThisProcess > 1)
            GTEST_SKIP() << "one hidden-object run per process: run the cases one at a time (ctest does)";
        // Before the game's own observers of "system_ready", which the session's boot registers.
        m_ready = std::make_unique<ReadyMark>([this] { return lastSeq(server()); });
        GameSessionFixture::SetUp();
        ASSERT_TRUE(writeRunPlayer(server()));
    }

    void TearDown() override
    {
        GameSessionFixture::TearDown();
        m_ready.reset();
    }

    // Runs script lines; stops the test at the first that fails.
    void play(std::string_view lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }

    void launch()
    {
        ASSERT_TRUE(session().runToReady());
        seedRandomSources();
        // The log as it stood when "system_ready" was posted: the offers asked for at the end of
        // that pass may have reached the server by now.
        ASSERT_TRUE(m_ready->isSet()) << "no \"system_ready\" reached the mark";
        m_readySeq = m_ready->seq();
        // The start-up's one-shot work (scene prefetches) is over: what the loop holds now is the
        // garden's own.
        // Timers fire at their own times whatever the step; larger steps only draw fewer frames.
        const double tick = session().context().tickSeconds;
        session().context().tickSeconds = 1.0;
        // The quest icons' banners would bounce (with their animation timers) through the run.
        QuestUIManager::sharedInstance()->setTapMeBannerVisibility(false);
        play("advance 60\n");
        // The mission model's prefetch goes through the next scenes one at a time.
        for (int minute = 0; minute < 30 && SceneAssetManager::sharedInstance()->isPrefetching(); ++minute)
            play("advance 60\n");
        EXPECT_FALSE(SceneAssetManager::sharedInstance()->isPrefetching());
        session().context().tickSeconds = tick;
        m_baseTimers = session().loop().scheduledTimerCount();
    }

    // The blitz item order, the blitz mission draw and the paradox coin come from seeded sources.
    static void seedRandomSources()
    {
        auto generator = std::make_shared<std::mt19937>(33);
        SceneModel::shared()->setShuffleRandom([generator] { return std::uint32_t((*generator)()); });
        HOGModel::shared()->setRandomSource([generator] { return std::uint32_t((*generator)()); });
        std::srand(33);
    }

    // The view manager in garden mode, no play, the scene view reset and both scene bars gone.
    void expectInGarden()
    {
        EXPECT_EQ(ViewManager::sharedInstance()->viewMode(), ViewManager::kViewModeGarden);
        EXPECT_EQ(HOGManager::sharedInstance()->gameModeInstance(), nullptr);
        EXPECT_TRUE(UIHOGScene::sharedInstance()->solidMovieClipArray().empty());
        EXPECT_FALSE(session().context().shownView("id:hogTopHud"));
        EXPECT_FALSE(session().context().shownView("id:hogBottomHud"));
        EXPECT_FALSE(session().exitStatus());
    }

    // Nothing of a mode, bar or panel is left: the loop holds the garden's own timers again and no
    // popup is open.
    void expectNothingLeftOver()
    {
        // Back in the garden the banners are on again: put away, their last run ends in 8 s.
        QuestUIManager::sharedInstance()->setTapMeBannerVisibility(false);
        play("advance 10\n");
        EXPECT_EQ(session().loop().scheduledTimerCount(), m_baseTimers);
        auto message = session().context().shownView("id:genericMessage");
        const auto* label = message ? dynamic_cast<Label*>(*message) : nullptr;
        EXPECT_TRUE(ViewManager::sharedInstance()->openPopupNames().empty())
            << "a popup says: " << (label ? label->text() : std::string("(no message)"));
        EXPECT_TRUE(ViewManager::sharedInstance()->queuedPopups().empty());
    }

    Json runLog() { return commandsAfter(server(), m_readySeq); }

    bool sent(std::string_view command)
    {
        const Json log = runLog();
        return std::any_of(log.begin(), log.end(), [&](const Json& entry) { return entry["command"] == command; });
    }

    // Every command the run sent has a reply of the server's: a fixture, or the player's state.
    void expectEveryCommandAnswered(const Json& commands)
    {
        for (const Json& entry : commands) {
            const std::string command = entry["command"];
            EXPECT_TRUE(
                std::find(std::begin(kStateCommands), std::end(kStateCommands), command) != std::end(kStateCommands)
                || hasFixture(server().contentFolder(), command)
                || hasFixture(DevServerProcess::demoContentFolder(), command))
                << "the server has no answer for " << command << " (unknown command)";
        }
    }

    std::unique_ptr<ReadyMark> m_ready;
    std::uint64_t m_readySeq = 0;
    std::size_t m_baseTimers = 0;
};

TEST_F(HogRunTest, TheTeaHouseAndABlitzRoundFromLaunchToTheGarden)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    auto user = UserModel::shared();
    ASSERT_EQ(user->level(), 10);
    const int silverBefore = user->ingameCash();
    const int xpBefore = user->xp();

    // Into the tea house: the items' Chinese titles; two finds a second apart chain into a combo.
    ASSERT_NO_FATAL_FAILURE(play(kEnterTeaHouse));
    EXPECT_EQ(HOGManager::sharedInstance()->currentSceneName, kTeaHouseScene);
    const auto titles = slotTitles();
    ASSERT_FALSE(titles.empty());
    for (const auto& title : titles)
        EXPECT_FALSE(isPlainAscii(title)) << title;
    ASSERT_NO_FATAL_FAILURE(play(kComboFinds));
    const std::string combo = labelText(HogTopHudController::getInstance()->comboText);
    EXPECT_EQ(combo.rfind("2X", 0), 0u) << combo;

    // The first listed item's picture: its count goes down and the cooldown clock runs on its thread.
    ASSERT_NO_FATAL_FAILURE(play(kItemPicture));
    EXPECT_EQ(labelText(HogBottomHudController::getInstance()->showItemPicCountTxt), "X2");
    // A find after a pause, the spotlight on a sought item, then the lens: one of three goggles used.
    auto bar = HogBottomHudController::getInstance();
    ASSERT_NO_FATAL_FAILURE(play(kPauseFindAndSpotlight));
    EXPECT_EQ(labelText(bar->goggleCountTxt), "3");
    ASSERT_NO_FATAL_FAILURE(play(kGogglesUse));
    EXPECT_TRUE(bar->isHintRunning());
    EXPECT_EQ(labelText(bar->goggleCountTxt), "2");
    EXPECT_EQ(user->goggles(), 2);

    // The rest of the finds; the save goes out 2.0 s after the last, and the result panel opens on
    // its reply. Its tally runs to its end.
    // (The last tap is followed by a second of the clock.)
    ASSERT_NO_FATAL_FAILURE(play(kLastFinds + "advance 0.85\n"));
    EXPECT_FALSE(sent("scene_progress.store")) << "the save went out before 2.0 s";
    ASSERT_NO_FATAL_FAILURE(play("advance 0.2\nwait view id:FinalScorePanel within 0.05\nadvance 5.95\n"));
    auto panel = std::dynamic_pointer_cast<FinalScorePanelController>(
        ViewManager::sharedInstance()->getPopupIfOpen(FinalScorePanelController::kClassName));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->animateScoreTimer) << "the tally still runs";
    // The server scores the finds as the top bar counted them; its 150 silver and 25 experience.
    const std::string counted = labelText(HogTopHudController::getInstance()->scoreValue);
    EXPECT_NE(counted, "0");
    EXPECT_EQ(labelText(panel->animFinalScoreText), counted);
    EXPECT_EQ(labelText(panel->finalScoreText), counted);
    EXPECT_EQ(labelText(panel->coinGainValue), "+150");
    EXPECT_EQ(labelText(panel->xpGainValue), "+25");
    panel.reset();
    ASSERT_NO_FATAL_FAILURE(play(kReturnFromThePanel));
    expectInGarden();
    // The save's rewards, as the server's reply gives them.
    EXPECT_EQ(user->ingameCash(), silverBefore + 150);
    EXPECT_EQ(user->xp(), xpBefore + 25);

    // A blitz round on a neighbour's scene, run out by its clock.
    ASSERT_NO_FATAL_FAILURE(play(std::string("play-blitz ") + kBlitzMission + " " + kNeighbour
        + "\nscene-wait playing\nadvance 1.5\nexpect view id:BlitzStartPopup\ntap id:blitzStartButton\n"
          "tap-listed 2 every 1\nadvance 62\nexpect view id:FinalScorePanelBlitz\n"));
    // The result panel's tally: two of the round's items.
    auto title = session().context().shownView("id:FinalScorePanelBlitz/outlet:titleText");
    ASSERT_TRUE(title) << title.error();
    const auto* tally = dynamic_cast<Label*>(*title);
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(tally->text().rfind("2 / ", 0), 0u) << tally->text();
    EXPECT_GT(std::atoi(tally->text().c_str() + 4), 2) << tally->text();
    ASSERT_NO_FATAL_FAILURE(play("tap id:blitzHomeButton\nscene-wait garden within 5\nadvance 2\n"));
    expectInGarden();
    // The round's rewards, as the blitz save's reply gives them.
    EXPECT_EQ(user->ingameCash(), silverBefore + 150 + 90);
    EXPECT_EQ(user->xp(), xpBefore + 25 + 15);
    expectNothingLeftOver();

    const Json actual = runLog();
    expectEveryCommandAnswered(actual);
    if (rewriteExpectedRequested()) {
        std::ofstream(kExpectedFile) << actual.dump(2) << "\n";
        GTEST_SKIP() << "wrote " << kExpectedFile;
    }
    const Json expected = readJsonFile(kExpectedFile);
    ASSERT_FALSE(expected.is_discarded()) << kExpectedFile;
    const std::string difference = firstDifference(expected, actual);
    EXPECT_TRUE(difference.empty()) << difference;
}

// The same road with a fault at one point: each run ends in the garden with the process alive,
// and the requests up to the fault are the expected ones.
struct FaultRun {
    const char* label;
    // Set before launch (archives are fetched ahead of need at start-up).
    std::function<Status(DevServerProcess&)> fault;
    // The script from the garden on: into the scene, then the rest.
    std::string enter;
    std::string rest;
    // The scene plays with its items' key paths for titles.
    bool keyPathTitles;
    // The requests are the expected ones through the first of this command (empty: all of them).
    const char* throughCommand;
    // The popup on screen once the garden is back, by its message's start (empty: none).
    const char* popupSays;
};

void PrintTo(const FaultRun& c, std::ostream* os)
{
    *os << c.label;
}

constexpr const char* kNotice = "场景维护中，请稍后再来";
constexpr const char* kItemTextPath = "/cdn/catalog/xml/zh_tw/text_manager_items_scene_tea_house.xml";

Status errorRecordFor(DevServerProcess& server, const char* command)
{
    auto added = server.addFault(
        { { "kind", "errorVO" }, { "command", command }, { "action", "notify" }, { "message", kNotice } });
    return added ? Status() : Status::failure(added.error());
}

Status badSceneArchive(DevServerProcess& server)
{
    auto zip = content::ZipWriter::write({ { std::string(kTeaHouseScene) + "/scene_definition.xml", "<scene><clip" },
        { std::string(kTeaHouseScene) + "/bg_0.png", "not a picture" } });
    if (!zip)
        return Status::failure(zip.error());
    return server.writeContentFile(std::string("scenes/") + kTeaHouseScene + ".zip", *zip);
}

Status truncatedItemTexts(DevServerProcess& server)
{
    auto added = server.addFault(
        { { "kind", "truncate" }, { "path", kItemTextPath }, { "bytes", 300 }, { "announceFullLength", false } });
    return added ? Status() : Status::failure(added.error());
}

const std::string kAwaitPopup = kTapTheFirstTile + "wait view id:genericMessage within 30\n";
// The start is asked for once the dialogue before the scene has been read.
const std::string kAwaitStartPopup
    = kTapTheFirstTile + "dialogue close within 30\nwait view id:genericMessage within 30\n";

class HogFaultRunTest : public HogRunTest, public ::testing::WithParamInterface<FaultRun> { };

TEST_P(HogFaultRunTest, EndsInTheGardenWithTheRequestsUpToTheFault)
{
    const FaultRun& c = GetParam();
    ASSERT_TRUE(c.fault(server()));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(play(c.enter));
    if (c.keyPathTitles) {
        // The damaged file was the one asked for.
        std::string asked;
        bool damaged = false;
        auto log = server().requestLog();
        ASSERT_TRUE(log) << log.error();
        for (const Json& entry : *log) {
            const std::string path = entry.value("path", "");
            if (path.find("text_manager_items_") == std::string::npos)
                continue;
            asked += " " + path;
            damaged = damaged || (path == kItemTextPath && entry.contains("fault"));
        }
        EXPECT_TRUE(damaged) << "item texts asked for:" << asked;
        const auto titles = slotTitles();
        ASSERT_FALSE(titles.empty());
        for (const auto& title : titles)
            EXPECT_TRUE(isPlainAscii(title) && title.find('.') != std::string::npos) << title;
    }
    ASSERT_NO_FATAL_FAILURE(play(c.rest + "advance 2\n"));
    expectInGarden();

    const auto popups = ViewManager::sharedInstance()->openPopupNames();
    if (*c.popupSays) {
        auto message = session().context().shownView("id:genericMessage");
        ASSERT_TRUE(message) << message.error();
        const auto* label = dynamic_cast<Label*>(*message);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().rfind(c.popupSays, 0), 0u) << label->text();
        ASSERT_NO_FATAL_FAILURE(play("tap id:button1\nadvance 1\n"));
        EXPECT_FALSE(session().exitStatus());
    }
    expectNothingLeftOver();

    const Json expected = readJsonFile(kExpectedFile);
    ASSERT_FALSE(expected.is_discarded()) << kExpectedFile;
    const Json actual = runLog();
    const std::ptrdiff_t count = *c.throughCommand ? throughFirst(expected, c.throughCommand) : -1;
    const std::string difference = firstDifference(expected, actual, count);
    EXPECT_TRUE(difference.empty()) << difference;
}

INSTANTIATE_TEST_SUITE_P(Faults, HogFaultRunTest,
    ::testing::Values(
        FaultRun { "StartAnswersNotify", [](DevServerProcess& s) { return errorRecordFor(s, "start_scene.start"); },
            kAwaitStartPopup, "", false, "start_scene.start", kNotice },
        FaultRun { "SaveAnswersAnError", [](DevServerProcess& s) { return errorRecordFor(s, "scene_progress.store"); },
            kEnterTeaHouse, kWholePlay + "scene-wait garden within 10\n", false, "scene_progress.store", kNotice },
        FaultRun {
            "CorruptSceneArchive", badSceneArchive, kAwaitPopup, "", false, "start_scene.load", "場景沒有載入成功" },
        FaultRun { "TruncatedItemTexts", truncatedItemTexts, kEnterTeaHouse,
            kWholePlay + kTallyToItsEnd + kReturnFromThePanel, true, "scene_progress.store", "" }),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace tessaly::test
