// The game's programs themselves, as child processes against the local server: `tessaly-dev`,
// which the scripts drive, and the player's `tessaly`.
#include "app/GameDiagnostics.h"
#include "foundation/BuildInfo.h"
#include "foundation/PropertyList.h"
#include "hog/scene/HOGLoadSceneDataAction.h"
#include "server/Backend/ProcessExit.h"
#include "support/DevServerFixture.h"
#include "support/EditionCharacters.h"
#include "support/ScreenChecks.h"
#include "support/TempHome.h"
#include "support/TessalyProcess.h"
#include "ui/Image.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

// Every state line a script printed ("{"line":..."), in order.
std::vector<std::string> stateLines(const std::string& out)
{
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"line\":", 0) == 0)
            found.push_back(line);
    return found;
}

// The last of them, empty when the script printed none.
std::string lastStateLine(const std::string& out)
{
    const auto found = stateLines(out);
    return found.empty() ? std::string() : found.back();
}

class ExecutableTest : public DevServerFixture {
protected:
    fs::path folder() const { return m_home.root(); }

    fs::path writeScript(const std::string& name, const std::string& text) const
    {
        fs::path path = folder() / name;
        std::ofstream(path) << text;
        return path;
    }

    // Runs tessaly headless in the test's folder, bounded by `seconds` of real time.
    ProcessRun run(std::vector<std::string> arguments, double seconds = 120)
    {
        std::vector<std::string> args { "--environment", server().environmentUrl(), "--home",
            (folder() / ("home" + std::to_string(++m_runs))).string() };
        args.insert(args.end(), arguments.begin(), arguments.end());
        return runTessaly(folder(), args, seconds);
    }

    TempHome m_home;
    int m_runs = 0;
};

// The width and height in a PNG's header.
std::pair<int, int> pngSize(const std::string& bytes)
{
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return { 0, 0 };
    auto be32 = [&](std::size_t at) {
        return (std::uint8_t(bytes[at]) << 24) | (std::uint8_t(bytes[at + 1]) << 16)
            | (std::uint8_t(bytes[at + 2]) << 8) | std::uint8_t(bytes[at + 3]);
    };
    return { int(be32(16)), int(be32(20)) };
}

TEST_F(ExecutableTest, AShortScriptPrintsItsStateAndWritesThePicture)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "ready-garden.script";
    ProcessRun result = run({ "--script", script.string() });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    const std::string stateLine = lastStateLine(result.out);
    ASSERT_FALSE(stateLine.empty()) << result.out;
    auto state = nlohmann::json::parse(stateLine);
    EXPECT_EQ(state["line"], 13); // "state" is the last line of the script
    EXPECT_EQ(state["ready"], true);
    EXPECT_GT(state["framesDrawn"].get<int>(), 0);
    EXPECT_EQ(pngSize(readText(folder() / "pictures/garden.png")), std::make_pair(1024, 768));
}

// The console's complaints about sounds the game could not find ("sound missing from the bundle",
// "sounds missing from the bundle ... (N): ...") in a run's output; empty when none.
std::string missingSoundLines(const ProcessRun& run)
{
    std::string found;
    for (const std::string* text : { &run.out, &run.err }) {
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);)
            if (line.find("missing from the bundle") != std::string::npos)
                found += line + "\n";
    }
    return found;
}

// The music at the ready garden, and the settings menu's switches: a tap on the music switch stops
// the loop, a second starts it again; the sound switch mutes the effects and back. In a scene the
// scene's own music streamed from the content server. No sound the game plays is missing from the
// demo content.
TEST_F(ExecutableTest, TheReadyGardensMusicPlaysAndTheSettingsSwitchesStopAndStartIt)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "sounds.script";
    ProcessRun result = run({ "--script", script.string() });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    std::vector<nlohmann::json> states;
    for (const std::string& line : stateLines(result.out))
        states.push_back(nlohmann::json::parse(line)["audio"]);
    ASSERT_EQ(states.size(), 6u) << result.out;
    struct Expected {
        bool musicPlaying;
        bool musicMuted;
        bool soundMuted;
    };
    const Expected expected[] = {
        { true, false, false }, // the ready garden
        { false, true, false }, // music switched off
        { true, false, false }, // and on again
        { true, false, true }, // sound switched off
        { true, false, false }, // and on again
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("state " + std::to_string(i) + ": " + states[i].dump());
        EXPECT_EQ(states[i]["music"]["track"], "Music");
        EXPECT_EQ(states[i]["music"]["playing"], expected[i].musicPlaying);
        EXPECT_EQ(states[i]["music"]["muted"], expected[i].musicMuted);
        EXPECT_EQ(states[i]["soundMuted"], expected[i].soundMuted);
        EXPECT_TRUE(states[i]["missing"].empty());
    }
    // In the scene its own music, streamed from the content server.
    EXPECT_EQ(states[5]["music"]["track"], "scene_background_music") << states[5].dump();
    EXPECT_EQ(states[5]["music"]["playing"], true) << states[5].dump();
    EXPECT_TRUE(states[5]["missing"].empty());
    EXPECT_EQ(missingSoundLines(result), "");
}

// The music switched off stays off at the next launch, and a tap on the switch then starts it.
TEST_F(ExecutableTest, TheMusicSwitchIsRememberedAtTheNextLaunch)
{
    const fs::path home = folder() / "remembering-home";
    const auto launch = [&](const std::string& name, const std::string& steps) {
        const fs::path script = writeScript(name,
            "start\nwait notification system_ready\nclose-start-popups\nadvance 1\ntap id:settingsButton\n"
            "wait view id:musicButton within 1\n"
                + steps);
        return runTessaly(folder(),
            { "--environment", server().environmentUrl(), "--home", home.string(), "--script", script.string() }, 120);
    };
    ProcessRun first = launch("off.script", "tap id:musicButton\nstate audio\n");
    ASSERT_EQ(first.status, 0) << first.ending() << "\n" << first.err;
    ProcessRun second = launch("on.script", "state audio\ntap id:musicButton\nstate audio\n");
    ASSERT_EQ(second.status, 0) << second.ending() << "\n" << second.err;
    const auto lines = stateLines(second.out);
    ASSERT_EQ(lines.size(), 2u) << second.out;
    const auto before = nlohmann::json::parse(lines[0])["audio"];
    EXPECT_EQ(before["music"]["muted"], true) << before.dump();
    EXPECT_EQ(before["music"]["playing"], false) << before.dump();
    const auto after = nlohmann::json::parse(lines[1])["audio"];
    EXPECT_EQ(after["music"]["muted"], false) << after.dump();
    EXPECT_EQ(after["music"]["playing"], true) << after.dump();
    EXPECT_EQ(after["music"]["track"], "Music") << after.dump();
}

// The top bar's more-games button, tapped in the traditional edition: the cross-promotion panel
// with the demo's offers, each tile showing the picture the content server holds for it and the
// game's title in the edition's characters, where the offer carries it in simplified ones.
TEST_F(ExecutableTest, TheTopBarsMoreGamesButtonOpensThePanelWithTheTilesPictures)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "more-games.script";
    ProcessRun result = run({ "--edition", "zh_tw", "--script", script.string() });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    const std::string line = lastStateLine(result.out);
    ASSERT_FALSE(line.empty()) << result.out;
    const auto tiles = nlohmann::json::parse(line)["moreGames"]["tiles"];
    ASSERT_EQ(tiles.size(), 3u) << line;
    std::set<std::string> games;
    for (const auto& tile : tiles) {
        games.insert(tile["game"].get<std::string>());
        EXPECT_EQ(tile["picture"], true) << line;
    }
    EXPECT_EQ(games, (std::set<std::string> { "Tessaly 拼圖", "Tessaly 農場", "Tessaly 遠航" })) << line;
    auto offers = server().requestsFor("xpromo.getOffers");
    ASSERT_TRUE(offers) << offers.error();
    EXPECT_GE(offers->size(), 1u);
    EXPECT_EQ(pngSize(readText(folder() / "pictures/more-games-panel.png")), std::make_pair(1024, 768));
}

// How many different colours a PNG holds, sampled every 8 pixels both ways: a blank or flat
// screen has one or two, a drawn one dozens.
std::size_t coloursOf(const fs::path& png)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    std::set<std::uint32_t> colours;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const int width = cairo_image_surface_get_width(surface);
        const int height = cairo_image_surface_get_height(surface);
        for (int y = 0; y < height; y += 8)
            for (int x = 0; x < width; x += 8)
                colours.insert(*reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride + x * 4));
    }
    cairo_surface_destroy(surface);
    return colours.size();
}

// The headless pictures of the effects and of the developer scene viewer.
struct PictureScript {
    const char* label;
    const char* script;
    bool sceneViewer;
    std::vector<const char*> pictures;
    const char* edition = nullptr; // the launch's edition when not the machine's
    bool notBlank = false; // each picture is also checked for drawn content
    bool productionHelp = false; // opens the help page from the settings, as a release build does
};

void PrintTo(const PictureScript& c, std::ostream* os)
{
    *os << c.label;
}

class PictureScriptTest : public ExecutableTest, public ::testing::WithParamInterface<PictureScript> { };

TEST_P(PictureScriptTest, WritesItsScreenPictures)
{
    const auto& c = GetParam();
    // Outside production a developer build's help button opens the developer console instead.
    if (c.productionHelp && isDeveloperBuild())
        GTEST_SKIP() << "a developer build's help button opens the developer console against the local server";
    std::vector<std::string> arguments { "--script", (fs::path(TESSALY_E2E_SCRIPTS) / c.script).string() };
    if (c.sceneViewer)
        arguments.push_back("--scene-viewer");
    if (c.edition)
        arguments.insert(arguments.end(), { "--edition", c.edition });
    ProcessRun result = run(arguments);
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    for (const char* picture : c.pictures) {
        EXPECT_EQ(pngSize(readText(folder() / picture)), std::make_pair(1024, 768)) << picture;
        if (c.notBlank) {
            EXPECT_GT(coloursOf(folder() / picture), 24u) << picture << " looks blank";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, PictureScriptTest,
    ::testing::Values(PictureScript { "Effects", "effects.script", false,
                          { "pictures/splash-half.png", "pictures/award-garden.png" } },
        PictureScript {
            "SceneViewer", "scene-viewer.script", true, { "pictures/viewer-list.png", "pictures/viewer-scene.png" } },
        PictureScript { "Hints", "hints.script", false,
            { "pictures/hint-spotlight.png", "pictures/hint-goggles.png", "pictures/hint-thermo.png",
                "pictures/hint-flash.png", "pictures/hint-shop.png" } },
        PictureScript { "SceneUnlock", "scene-unlock.script", false,
            { "pictures/finish-all-offer.png", "pictures/new-scene-unlocked.png", "pictures/new-scene-finish.png" } },
        PictureScript { "SceneSelect", "scene-select.script", false,
            { "pictures/scene-select-main.png", "pictures/scene-select-lock.png", "pictures/scene-select-premium.png",
                "pictures/final-score.png" } },
        PictureScript { "GardenBars", "garden-bars.script", false,
            { "pictures/garden-bars.png", "pictures/garden-bars-energy-tip.png" } },
        PictureScript {
            "Upgrade", "upgrade.script", false, { "pictures/upgrade-popup.png", "pictures/upgrade-done.png" } },
        PictureScript { "PlayId", "play-id.script", false, { "pictures/play-id.png" } },
        PictureScript { "NewspaperOpening", "newspaper-opening.script", false,
            { "pictures/newspaper-opening-0.1s.png", "pictures/newspaper-opening-0.3s.png",
                "pictures/newspaper-opening-1.0s.png" },
            nullptr, true },
        PictureScript { "MaterialRequest", "material-request.script", false,
            { "pictures/material-request.png", "pictures/upgrade-marker.png", "pictures/level-upgrade.png" } },
        PictureScript { "Visit", "visit.script", false,
            { "pictures/visit-loading.png", "pictures/visit-reward.png", "pictures/visit-garden.png",
                "pictures/visit-home.png" } },
        PictureScript { "Drawer", "drawer.script", false,
            { "pictures/drawer-buildings.png", "pictures/drawer-wonders.png", "pictures/drawer-expansion.png",
                "pictures/drawer-inventory.png", "pictures/drawer-tile-back.png" } },
        PictureScript { "Social", "social.script", false,
            { "pictures/social-messages.png", "pictures/social-neighbours.png", "pictures/social-invite-cn.png" },
            "zh_cn" },
        PictureScript { "Gifts", "gifts.script", false,
            { "pictures/gift-tab.png", "pictures/gift-sent.png", "pictures/neighbour-list.png" }, "zh_cn" },
        PictureScript { "Store", "store.script", false,
            { "pictures/store-gold.png", "pictures/store-exchange.png", "pictures/energy-offers.png" }, "zh_cn" },
        PictureScript { "SocialFacebook", "social-facebook.script", false,
            { "pictures/first-facebook-login.png", "pictures/social-invite-tw.png" }, "zh_tw" },
        PictureScript { "Offers", "offers.script", false,
            { "pictures/need-crystals.png", "pictures/chapter-offer.png", "pictures/chapter-unlocked.png",
                "pictures/more-games.png", "pictures/share-app.png", "pictures/interstitial.png" },
            "zh_cn" },
        // The quest icons with a banner and a check mark, a quest's reminder and the story quest's
        // introduction told by its character.
        PictureScript { "QuestHud", "quest-hud.script", false,
            { "pictures/quest-icons.png", "pictures/quest-reminder.png", "pictures/quest-dialogue.png" }, "zh_cn" },
        // The help index of the local server with its picture, and the topic a finger opens from it.
        PictureScript { "HelpPage", "help-page.script", false, { "pictures/help-index.png", "pictures/help-topic.png" },
            "zh_cn", true, true },
        // The live invite tile on the iPad.
        PictureScript { "LiveTile", "live-tile.script", false,
            { "pictures/live-tile-invite.png", "pictures/live-tile-promo.png" }, "zh_tw" },
        // The microblog page logged in and the Chinese invitation in the post preview.
        PictureScript { "Microblog", "microblog.script", false,
            { "pictures/microblog-page.png", "pictures/post-preview.png" }, "zh_cn" },
        // The newspaper as the ready garden opens it, its daily bonus collected and a featured card
        // turned over.
        PictureScript { "NewsPaper", "newspaper.script", false,
            { "pictures/newspaper.png", "pictures/daily-bonus-collected.png", "pictures/featured-back.png" }, "zh_cn" },
        // Both leaderboards and a neighbour's garden with the banner after a like.
        PictureScript { "Leaderboards", "leaderboards.script", false,
            { "pictures/leaderboard-friends.png", "pictures/leaderboard-global.png", "pictures/visit-banner.png" },
            "zh_cn" },
        // The first-run tutorial of a new player: the welcome, the garden name with a name typed,
        // the guide's speech bubble and the level-up popup.
        PictureScript { "Tutorial", "tutorial-views.script", false,
            { "pictures/tutorial-welcome.png", "pictures/tutorial-garden-name.png", "pictures/tutorial-bubble.png",
                "pictures/tutorial-levelup.png" },
            "zh_cn" },
        // The whole tutorial of a new player against the local server, from the welcome to the
        // more-neighbours popup that ends it.
        PictureScript { "TutorialWalk", "tutorial-walk.script", false,
            { "pictures/tutorial-00-welcome.png", "pictures/tutorial-02-garden-name.png",
                "pictures/tutorial-05-time-machine.png", "pictures/tutorial-06-scene-list.png",
                "pictures/tutorial-09-biplane.png", "pictures/tutorial-15-level-up.png",
                "pictures/tutorial-16-quest-button.png", "pictures/tutorial-18-reminder.png",
                "pictures/tutorial-20-artifact-tab.png", "pictures/tutorial-21-anubis-tile.png",
                "pictures/tutorial-22-placement.png", "pictures/tutorial-25-tap-to-finish.png",
                "pictures/tutorial-26-new-scene.png", "pictures/tutorial-29-reward.png",
                "pictures/tutorial-30-more-neighbours.png" },
            "zh_cn", true }),
    [](const auto& info) { return std::string(info.param.label); });

// The store against the local server: the 52-gold product credited by the server, then one
// exchange and one energy pack; the client's last state and the server's player agree.
TEST_F(ExecutableTest, PurchasesExchangesAndEnergyPacksLeaveClientAndServerEqual)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "store.script";
    ProcessRun result = run({ "--script", script.string(), "--edition", "zh_cn" });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    std::vector<nlohmann::json> states;
    for (const std::string& line : stateLines(result.out))
        states.push_back(nlohmann::json::parse(line)["store"]);
    ASSERT_EQ(states.size(), 2u) << result.out;
    EXPECT_EQ(states[0]["gold"], 72);
    EXPECT_EQ(states[0]["pendingReceipts"], nlohmann::json::array());
    EXPECT_EQ(states[0]["panel"]["rowCount"], 6);
    EXPECT_EQ(states[1]["energyOffers"].size(), 4u);
    auto player = server().playerState();
    ASSERT_TRUE(player) << player.error();
    const auto& user = (*player)["user"];
    const auto number = [](const nlohmann::json& value) {
        return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<long long>();
    };
    EXPECT_EQ(number(user["real_cash"]), states[1]["gold"].get<long long>());
    EXPECT_EQ(number(user["ingame_cash"]), states[1]["silver"].get<long long>());
    EXPECT_EQ(states[1]["gold"], 72 - 5 - 8);
    auto credits = server().requestsFor("credit.appStorePurchase");
    ASSERT_TRUE(credits) << credits.error();
    EXPECT_EQ(credits->size(), 1u);
}

// A credit reply cut after the server applied it: the client keeps the receipt, sends it again a
// minute later, and the server credits it once.
TEST_F(ExecutableTest, AReceiptWhoseCreditReplyWasCutIsSentAgainAndCreditedOnce)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "store-resend.script";
    ProcessRun result = run({ "--script", script.string(), "--edition", "zh_cn" });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    std::vector<nlohmann::json> states;
    for (const std::string& line : stateLines(result.out))
        states.push_back(nlohmann::json::parse(line)["store"]);
    ASSERT_EQ(states.size(), 2u) << result.out;
    EXPECT_EQ(states[0]["pendingReceipts"].size(), 1u);
    EXPECT_EQ(states[1]["pendingReceipts"], nlohmann::json::array());
    EXPECT_EQ(states[1]["gold"], 72);
    auto credits = server().requestsFor("credit.appStorePurchase");
    ASSERT_TRUE(credits) << credits.error();
    EXPECT_EQ(credits->size(), 2u);
    auto player = server().playerState();
    ASSERT_TRUE(player) << player.error();
    EXPECT_EQ((*player)["user"]["real_cash"], "72");
}

// The demo's crystal building by touch: bought and placed it stands at stage 0 under the crystal
// tooltip, whose tap opens its upgrade to stage 1; two of the three time crystals finish it, on the
// client and on the server.
TEST_F(ExecutableTest, TheDemosCrystalBuildingIsFinishedWithTimeCrystals)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "crystal-building.script";
    ProcessRun result = run({ "--script", script.string(), "--edition", "zh_cn" });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    std::vector<nlohmann::json> states;
    for (const std::string& line : stateLines(result.out))
        states.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(states.size(), 3u) << result.out;
    const auto crystalPiece = [](const nlohmann::json& state) {
        for (const auto& piece : state["garden"]["placed"])
            if (piece["did"] == "1212")
                return piece;
        return nlohmann::json();
    };
    const nlohmann::json site = crystalPiece(states[0]);
    ASSERT_TRUE(site.is_object()) << "no crystal pavilion placed";
    EXPECT_EQ(site["stage"], 0);
    const nlohmann::json& upgrade = states[1]["upgrade"];
    EXPECT_EQ(upgrade["open"], true);
    EXPECT_EQ(upgrade["stage"], 0);
    ASSERT_EQ(upgrade["rows"].size(), 1u);
    EXPECT_EQ(upgrade["rows"][0]["material"], "1604") << "time crystals";
    EXPECT_EQ(crystalPiece(states[2])["stage"], 1);

    auto player = server().playerState();
    ASSERT_TRUE(player) << player.error();
    std::string stage;
    for (const auto& piece : (*player)["museum_decorations"])
        if (piece["did"] == "1212")
            stage = piece["cur_stage"].is_string() ? piece["cur_stage"].get<std::string>() : piece["cur_stage"].dump();
    EXPECT_EQ(stage, "1");
    long long crystals = -1;
    for (const auto& held : (*player)["nonplaceables_inventory"])
        if (held["did"] == "1604")
            crystals = held["count"].is_string() ? std::stoll(held["count"].get<std::string>())
                                                 : held["count"].get<long long>();
    EXPECT_EQ(crystals, 1);
}

// Into the tea-house scene from the ready garden and back: three finds reach the mode, a miss does
// not, and the server saw the scene's calls with their arguments.
TEST_F(ExecutableTest, TheTeaHouseSceneCanBeEnteredTappedAndLeft)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "tea-house-scene.script";
    ProcessRun result = run({ "--script", script.string() });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    std::vector<nlohmann::json> states;
    for (const std::string& line : stateLines(result.out))
        states.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(states.size(), 2u) << result.out;
    const auto& playing = states[0]["scene"];
    EXPECT_EQ(playing["scene"], "scene_tea_house");
    EXPECT_EQ(playing["playing"], true);
    ASSERT_EQ(playing["taps"].size(), 3u);
    EXPECT_NE(playing["taps"][0].get<std::string>().find("teapot"), std::string::npos);
    EXPECT_NE(playing["taps"][1].get<std::string>().find("vase"), std::string::npos);
    EXPECT_NE(playing["taps"][2].get<std::string>().find("cup"), std::string::npos);
    EXPECT_EQ(playing["misses"], 1);
    const auto& garden = states[1]["scene"];
    EXPECT_EQ(garden["playing"], false);
    EXPECT_EQ(garden["viewMode"], 0);

    const std::pair<const char*, const char*> calls[] = {
        // Developer builds' console loads through the cheat command.
        { HOGLoadSceneDataAction::cheatCommandBuilt() ? HOGLoadSceneDataAction::kCheatCommand
                                                      : HOGLoadSceneDataAction::kLoadCommand,
            R"({"uid": "10001", "mid": "1001"})" },
        { "start_scene.start", R"(["1001", "1"])" },
        { "friends.getScoresForMission", R"({"mid": "1001"})" },
        { "scene_progress.abortScene", R"({"mid": "1001"})" },
    };
    for (const auto& [command, arguments] : calls) {
        auto logged = server().requestsFor(command);
        ASSERT_TRUE(logged) << logged.error();
        ASSERT_EQ(logged->size(), 1u) << command;
        EXPECT_EQ((*logged)[0]["arguments"], nlohmann::json::parse(arguments)) << command;
    }
    EXPECT_EQ(pngSize(readText(folder() / "pictures/loading.png")), std::make_pair(1024, 768));
    EXPECT_EQ(pngSize(readText(folder() / "pictures/scene.png")),
        std::make_pair(1024, 768)); // The scene's start, its finds and the garden's effects all have their sounds.
    EXPECT_EQ(missingSoundLines(result), "");
}

// The tea house played to its end and a blitz round run out in a neighbour's garden: both saves
// reach the server with the play's finds, and both panels are drawn.
TEST_F(ExecutableTest, TheTeaHouseIsPlayedToItsEndAndABlitzRoundRunsOut)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "play-modes.script";
    ProcessRun result = run({ "--script", script.string() });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err << result.out;
    std::vector<nlohmann::json> states;
    for (const std::string& line : stateLines(result.out))
        states.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(states.size(), 2u) << result.out;
    const auto found = states[0]["scene"]["taps"].size();
    EXPECT_GE(found, 6u);

    auto stored = server().requestsFor("scene_progress.store");
    ASSERT_TRUE(stored) << stored.error();
    ASSERT_EQ(stored->size(), 1u);
    const auto& store = (*stored)[0]["arguments"];
    EXPECT_EQ(store["user_id"], "10001");
    EXPECT_EQ(store["scene_progress_vo"]["mid"], "1001");
    EXPECT_EQ(store["scene_progress_vo"]["items_found"].size(), found);

    auto ended = server().requestsFor("scene_progress.end");
    ASSERT_TRUE(ended) << ended.error();
    ASSERT_EQ(ended->size(), 1u);
    EXPECT_EQ((*ended)[0]["arguments"]["user_id"], "10002");
    EXPECT_EQ((*ended)[0]["arguments"]["scene_progress_vo"]["mid"], "1101");
    EXPECT_EQ(pngSize(readText(folder() / "pictures/blitz-start.png")), std::make_pair(1024, 768));
    EXPECT_EQ(pngSize(readText(folder() / "pictures/blitz-result.png")),
        std::make_pair(1024, 768)); // The blitz round's own music loop and the scenes' effects are all in the content.
    EXPECT_EQ(missingSoundLines(result), "");
}

// The quests after start-up and after a tea-house play: the story quest counted once by the
// server's save reply, its dialogue before the scene loaded and shown, no refresh left pending.
TEST_F(ExecutableTest, TheQuestsArePrintedAfterStartupAndAfterATeaHousePlay)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "quests.script";
    ProcessRun result = run({ "--script", script.string() });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err << result.out;
    std::vector<nlohmann::json> states;
    for (const std::string& line : stateLines(result.out))
        states.push_back(nlohmann::json::parse(line)["quests"]);
    ASSERT_EQ(states.size(), 2u) << result.out;
    auto story = [](const nlohmann::json& state) {
        for (const auto& quest : state["quests"])
            if (quest["name"] == "chapter1story1")
                return quest;
        return nlohmann::json();
    };
    EXPECT_EQ(states[0]["quests"].size(), 6u);
    EXPECT_EQ(story(states[0])["state"], 1000);
    EXPECT_EQ(story(states[1])["state"], 2000);
    EXPECT_EQ(story(states[1])["actions"][0]["completed"], 1);
    EXPECT_EQ(story(states[1])["actions"][0]["introShown"], true);
    EXPECT_EQ(states[1]["refreshPending"], false);
}

// An upgrade's rewards are what it pays: the experience and the reputation under the popup's
// rewards title are what the bars and the server gain (the pavilion's stage 2 adds 8 reputation to
// its 20; the building's new 28 is not the reward).
TEST_F(ExecutableTest, AnUpgradesRewardsShownAreTheRewardsPaid)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "upgrade.script";
    ProcessRun result = run({ "--script", script.string(), "--edition", "zh_cn" });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    nlohmann::json shown, before, after;
    for (const std::string& line : stateLines(result.out)) {
        const auto state = nlohmann::json::parse(line);
        if (state.contains("upgrade") && shown.is_null())
            shown = state["upgrade"];
        if (state.contains("ledger"))
            (state["ledger"]["name"] == "before-upgrade" ? before : after) = state["ledger"];
    }
    ASSERT_TRUE(shown.is_object() && before.is_object() && after.is_object()) << result.out;
    EXPECT_TRUE(before["agreed"].get<bool>() && after["agreed"].get<bool>()) << before.dump() << after.dump();
    const auto gain = [&](const char* figure) {
        return after["server"][figure].get<long long>() - before["server"][figure].get<long long>();
    };
    EXPECT_GT(gain("reputation"), 0);
    EXPECT_EQ(shown["reputationGain"], std::to_string(gain("reputation")));
    EXPECT_EQ(shown["xpGain"], std::to_string(gain("xp")));
}

// The tea house's hints: each tool's use reaches the server once, with the basic hints used so far.
TEST_F(ExecutableTest, EachHintToolUseIsReportedOnceWithTheBasicHintsSoFar)
{
    const fs::path script = fs::path(TESSALY_E2E_SCRIPTS) / "hints.script";
    ProcessRun result = run({ "--script", script.string() });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    auto used = server().requestsFor("scene_progress.updateHintUsed");
    ASSERT_TRUE(used) << used.error();
    ASSERT_EQ(used->size(), 3u);
    const char* tools[] = { "goggles", "thermometer", "flash" };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& arguments = (*used)[i]["arguments"];
        EXPECT_EQ(arguments[0], "10001");
        for (const char* tool : tools)
            EXPECT_EQ(arguments[1][tool], tool == std::string(tools[i]) ? "-1" : "0") << i << " " << tool;
        EXPECT_EQ(arguments[1]["hints"], "-1") << arguments.dump();
    }
}

struct FailingScript {
    const char* label;
    const char* text;
    const char* says;
};

void PrintTo(const FailingScript& c, std::ostream* os)
{
    *os << c.label;
}

class FailingScriptTest : public ExecutableTest, public ::testing::WithParamInterface<FailingScript> { };

TEST_P(FailingScriptTest, ExitsOneNamingTheLine)
{
    const auto& c = GetParam();
    const fs::path script = c.text ? writeScript("failing.script", c.text) : folder() / "absent.script";
    ProcessRun result = run({ "--script", script.string() });
    EXPECT_EQ(result.status, 1) << result.ending() << "\n" << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    // Nothing of a file that is not text reaches the terminal.
    for (char ch : result.err)
        EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f)) << int(ch);
    if (std::string_view(c.says).find("expect view") == std::string_view::npos) {
        auto loads = server().requestsFor("bootstrap.load");
        ASSERT_TRUE(loads) << loads.error();
        EXPECT_EQ(loads->size(), 0u) << "the script was refused before it ran";
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FailingScriptTest,
    ::testing::Values(FailingScript { "unknownStep", "start\n\nwave at the garden\n", "line 3: unknown step \"wave\"" },
        FailingScript { "unmetExpectation", "start\nwait notification system_ready\nexpect view id:noSuchPopup\n",
            "line 3: expect view id:noSuchPopup: no view on screen" },
        FailingScript { "missingFile", nullptr, "cannot read the script" },
        FailingScript { "noSteps", "# only a comment\n\n", "the script has no steps" },
        FailingScript { "binary",
            "\x7f"
            "ELF\x02\x01\x01\x1b[2J\xff\xfe start\n",
            "the script is not text" }),
    [](const auto& info) { return info.param.label; });

TEST_F(ExecutableTest, AnUnknownOptionPrintsTheUsageAndExitsTwo)
{
    ProcessRun result = run({ "--fly" });
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("usage: tessaly"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--script FILE"), std::string::npos) << result.err;
}

TEST_F(ExecutableTest, TheHelpListsTheExitStatuses)
{
    ProcessRun result = run({ "--help" });
    EXPECT_EQ(result.status, 0);
    const std::string noServer = std::to_string(ProcessExit::statusFor(FatalCause::ConnectionError)) + " no server";
    EXPECT_NE(result.out.find(noServer), std::string::npos) << result.out;
}

// The program a player runs is the same game without the developer tools: it plays to the ready
// garden and writes its picture, and refuses each developer option before anything is loaded,
// naming the developer program; its usage leaves them out.
class PlayerProgramTest : public ExecutableTest {
protected:
    ProcessRun runPlayer(std::vector<std::string> arguments)
    {
        std::vector<std::string> args { siblingProgram("tessaly").string(), "--headless", "--environment",
            server().environmentUrl(), "--home", (folder() / ("player" + std::to_string(++m_runs))).string() };
        args.insert(args.end(), arguments.begin(), arguments.end());
        return runProcess(folder(), std::move(args), 120);
    }
};

TEST_F(PlayerProgramTest, PlaysToTheReadyGardenAndRefusesTheDeveloperOptions)
{
    const fs::path picture = folder() / "garden.png";
    ProcessRun ready = runPlayer({ "--screenshot", picture.string(), "--exit-after-ready" });
    EXPECT_EQ(ready.status, 0) << ready.ending() << "\n" << ready.err;
    EXPECT_EQ(pngSize(readText(picture)), std::make_pair(1024, 768));
    const std::size_t requestsWhenReady = server().requestLog()->size();
    EXPECT_GT(requestsWhenReady, 0u);

    struct Refused {
        std::vector<std::string> arguments;
        const char* option;
    };
    const std::vector<Refused> refused = {
        { { "--script", writeScript("ready.script", "start\n").string() }, "--script" },
        { { "--scene-viewer" }, "--scene-viewer" },
        { { "--idle-report", "1", "--idle-at-rest" }, "--idle-at-rest" },
    };
    for (const auto& c : refused) {
        ProcessRun result = runPlayer(c.arguments);
        EXPECT_EQ(result.status, 2) << c.option << ": " << result.ending() << "\n" << result.err;
        EXPECT_NE(result.err.find(std::string(c.option) + " is an option of the developer program, tessaly-dev"),
            std::string::npos)
            << result.err;
    }
    EXPECT_EQ(server().requestLog()->size(), requestsWhenReady) << "nothing was asked of the server";

    ProcessRun help = runPlayer({ "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: tessaly [", 0), 0u) << help.out;
    EXPECT_EQ(help.out.find("--script"), std::string::npos) << help.out;
}

// A picture that has nowhere to go is refused before anything is loaded.
TEST_F(ExecutableTest, AScreenshotIntoAMissingFolderFailsBeforeTheLoad)
{
    const fs::path picture = folder() / "no-such-folder" / "garden.png";
    ProcessRun result = run({ "--screenshot", picture.string(), "--exit-after-ready" });
    EXPECT_EQ(result.status, 2) << result.ending() << "\n" << result.err;
    EXPECT_NE(result.err.find("does not exist"), std::string::npos) << result.err;
    auto requests = server().requestLog();
    ASSERT_TRUE(requests);
    EXPECT_TRUE(requests->empty()) << "nothing was asked of the server";
}

// SIGTERM and SIGINT end the headless game as closing a window does: at once, with status 0, its
// user defaults saved. "At once" is the stop's own work, its processor time: a tenth of a second
// on any machine (a couple of seconds under the sanitizers, whose leak checker scans the heap at
// exit). Its real time is that work plus a turn on a core for each of the twenty threads that end,
// which at eight runnable threads a core was 2.5-6 s; the run's time bound catches a stop that
// hangs.
TEST_F(ExecutableTest, AStopSignalEndsTheHeadlessGameCleanly)
{
    const double kStopProcessorSeconds = isSanitizerBuild() ? 5 : 0.5;
    for (int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        const fs::path home = folder() / ("signalled" + std::to_string(signal));
        const fs::path picture = folder() / ("garden" + std::to_string(signal) + ".png");
        ProcessOptions options;
        options.signal = signal;
        // The picture is written once the garden is ready; the game then runs on.
        options.signalWhen = [&] { return fs::exists(picture); };
        // Only what the game itself leaves out of the leak checker: under the sanitizers a whole
        // run, from a fresh home to the ready garden and the signal, ends without a report.
        options.leakingLibraries.clear();
        ProcessRun result = runTessaly(folder(),
            { "--environment", server().environmentUrl(), "--home", home.string(), "--screenshot", picture.string() },
            120, options);
        EXPECT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
        EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
        ASSERT_GE(result.secondsAfterSignal, 0) << "the game ended before it was ready: " << result.err;
        EXPECT_LT(result.processorAfterSignal, kStopProcessorSeconds)
            << "the stop's processor time; its real time was " << result.secondsAfterSignal << " s";
        auto defaults = PropertyList::fromFile(home / "defaults.plist");
        ASSERT_TRUE(defaults.ok());
        EXPECT_TRUE(defaults->contains(GameDiagnostics::kMemoryStatusKey)) << "the defaults were saved at the end";
    }
}

// A child process's bound is on its work, so a busy machine does not end a run that works: one
// that spins through the bound's processor time, or one stuck without using any, is killed there;
// one that works on past the bound's real time at a slow pace (a share of a core, as under load),
// or ends by itself, is not.
TEST_F(ExecutableTest, AChildIsKilledOnlyWhenItWorksOrStandsStillPastItsBound)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool killed;
        int status; // when not killed
    };
    // Twenty bits of work a tenth of a second apart: a few seconds, and a few tenths of processor.
    const std::string slowPace = "i=0; while [ $i -lt 20 ]; do j=0; while [ $j -lt 1000 ]; do j=$((j+1)); done; "
                                 "sleep 0.1; i=$((i+1)); done";
    const std::vector<Case> cases = {
        { "stuck", { "/bin/sleep", "600" }, true, -1 },
        { "spinning", { "/bin/sh", "-c", "while :; do :; done" }, true, -1 },
        { "slowPace", { "/bin/sh", "-c", slowPace }, false, 0 },
        { "done", { "/bin/sh", "-c", "exit 3" }, false, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        ProcessRun result = runProcess(folder(), c.arguments, 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(result.timedOut, c.killed) << result.ending() << " after " << seconds << " s";
        EXPECT_EQ(result.signal, c.killed ? SIGKILL : 0) << result.ending();
        EXPECT_EQ(result.status, c.status) << result.ending();
        EXPECT_LT(seconds, 300) << "a bound of a second";
    }
}

TEST_F(ExecutableTest, AServerFailingAfterTheMetaDataEndsTheHeadlessGameWithTheConnectionStatus)
{
    // Nothing after the meta data gets an answer: its first call fails every time.
    ASSERT_TRUE(server().addFault({ { "kind", "status" }, { "status", 500 }, { "command", "bootstrap.load" } }));
    ProcessRun result = run({});
    EXPECT_EQ(result.status, ProcessExit::statusFor(FatalCause::ConnectionError)) << result.ending() << "\n"
                                                                                  << result.err;
    EXPECT_NE(result.status, 0);
    auto bootstrap = server().requestsFor("bootstrap.load");
    ASSERT_TRUE(bootstrap);
    EXPECT_EQ(bootstrap->size(), 3u);
}

// Each start-up load failing for good (its connection dropped on every resend) ends the game
// through the connection popup with the connection error's status, the optional ones (the
// newspaper, the A/B values) too: a dropped connection is the connection's error, not the load's.
// The process ends cleanly: under the sanitizers, no report, since nothing is destroyed once the
// end is decided.
class FailingStartupLoadTest : public ExecutableTest, public ::testing::WithParamInterface<std::string> { };

TEST_P(FailingStartupLoadTest, EndsTheGameWithTheConnectionStatus)
{
    ASSERT_TRUE(server().addFault({ { "kind", "drop" }, { "command", GetParam() }, { "times", 5 } }));
    ProcessRun result = run({ "--exit-after-ready" });
    EXPECT_EQ(result.status, ProcessExit::statusFor(FatalCause::ConnectionError)) << result.ending() << "\n"
                                                                                  << result.err;
    EXPECT_NE(result.err.find("Ending the process with status 3"), std::string::npos) << result.err;
    for (const char* report : { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:" })
        EXPECT_EQ(result.err.find(report), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(EachLoad, FailingStartupLoadTest,
    ::testing::Values("service_meta.get_meta_data", "bootstrap.load", "museum.get_decorations", "stories.get_stories",
        "friends.getAllFriends", "newspaper.getNewsPaperData", "quest.getAllAvailableQuests", "gift.getAllGifts",
        "requests.get", "user.getABTestValues", "museum.get_materials"),
    [](const ::testing::TestParamInfo<std::string>& info) {
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// The ready garden's first frame on each device: the garden's fence whole in the picture and the
// box around it centred. The fence is told by the demo art's colours (hedges, posts, gate) as the
// 4-bit-per-channel textures give them back.
struct DeviceFrame {
    const char* device;
    int width;
    int height;
};

void PrintTo(const DeviceFrame& c, std::ostream* os)
{
    *os << c.device;
}

class ReadyGardenFrameTest : public ExecutableTest, public ::testing::WithParamInterface<DeviceFrame> { };

TEST_P(ReadyGardenFrameTest, TheWholeFenceIsInThePictureAndCentred)
{
    const DeviceFrame& c = GetParam();
    // On the game's manual clock, which waits for the replies on their way: the fence's art is in
    // however busy the machine.
    // Then a bench bought from the drawer's decorations (row 7): its preview starts where the
    // player looks, the view's middle.
    const fs::path script = writeScript("ready.script",
        "start\nwait notification system_ready\nclose-start-popups\nadvance 2\nscreenshot garden.png\n"
        "tap id:bottomHud.buildButton\nadvance 2\ntap id:drawer.tabButton.decoration\nadvance 2\n"
        "drawer-tile 7 buy\nadvance 1\nstate garden\n");
    ProcessRun result = run({ "--device", c.device, "--script", script.string() });
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;
    auto picture = Image::fromFile(folder() / "garden.png");
    ASSERT_TRUE(picture.ok()) << picture.error();
    const Image& shown = **picture;
    ASSERT_EQ(shown.pixelWidth(), c.width);
    ASSERT_EQ(shown.pixelHeight(), c.height);

    constexpr std::uint32_t kFence[] = { 0x339944, 0x226633, 0xaaaaaa, 0x777777, 0xaa2211, 0x771111 };
    cairo_surface_t* surface = shown.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int left = c.width, right = -1, top = c.height, bottom = -1, count = 0;
    for (int y = 0; y < c.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < c.width; ++x) {
            if (std::find(std::begin(kFence), std::end(kFence), row[x] & 0xffffff) == std::end(kFence))
                continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GT(count, c.width * c.height / 200) << "too little fence in the picture";
    SCOPED_TRACE(testing::Message() << "fence box x " << left << ".." << right << ", y " << top << ".." << bottom);
    // Nothing of it touches the picture's edges, so nothing of it is cut.
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(right, c.width - 1);
    EXPECT_LT(bottom, c.height - 1);
    // Its centre within 5 % of the picture's centre on each axis.
    EXPECT_NEAR((left + right) / 2.0, c.width / 2.0, c.width * 0.05);
    EXPECT_NEAR((top + bottom) / 2.0, c.height / 2.0, c.height * 0.05);

    // The demo garden is 10 x 10 cells: the view's middle is where its four middle cells meet.
    const std::string stateLine = lastStateLine(result.out);
    ASSERT_FALSE(stateLine.empty()) << result.out;
    const auto preview = nlohmann::json::parse(stateLine)["garden"]["preview"];
    ASSERT_TRUE(preview.is_object()) << stateLine;
    for (const char* axis : { "x", "z" }) {
        EXPECT_GE(preview[axis].get<int>(), 4) << axis << ": " << stateLine;
        EXPECT_LE(preview[axis].get<int>(), 5) << axis << ": " << stateLine;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ReadyGardenFrameTest,
    ::testing::Values(DeviceFrame { "ipad", 1024, 768 }, DeviceFrame { "iphone", 480, 320 },
        DeviceFrame { "iphone-retina", 960, 640 }),
    [](const auto& info) {
        std::string name = info.param.device;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The gallery: every screen a player reaches by touch, on each device and in each edition, pictured
// and read by the screen checks (support/ScreenChecks.h): no text table's key, no Latin word
// outside the few a Chinese player reads as they are, no character of the other edition's script,
// nothing under 9 pixels high on the 480 x 320 phone, no popup or menu left open under another
// screen, no picture or badge drawn over a text, no button past the screen's edge or under another
// view.
struct GalleryRun {
    const char* label;
    const char* script;
    const char* device;
    const char* edition;
    // Lines the device plays otherwise: a phone's scene tile takes two taps, the first enlarges it.
    std::vector<std::pair<std::string, std::string>> otherwise = {};
};

const std::vector<std::pair<std::string, std::string>> kPhoneTile
    = { { "tap id:tilePlay-1001\n", "tap id:tilePlay-1001\nadvance 1\ntap id:tilePlay-1001\n" },
          { "tap id:tilePlay-1301\n", "tap id:tilePlay-1301\nadvance 1\ntap id:tilePlay-1301\n" },
          { "tap id:tilePlay-1002\n", "tap id:tilePlay-1002\nadvance 1\ntap id:tilePlay-1002\n" } };

// A phone's free-gold page covers the whole screen, the store's close button too: its own closes it.
const std::vector<std::pair<std::string, std::string>> kPhoneFreeGold
    = { { "screenshot gallery/08b-store-free.png\nstate texts\n",
        "screenshot gallery/08b-store-free.png\nstate texts\ntap id:store.freeGoldClose\nadvance 0.5\n" } };

void PrintTo(const GalleryRun& c, std::ostream* os)
{
    *os << c.label;
}

class GalleryTest : public ExecutableTest, public ::testing::WithParamInterface<GalleryRun> { };

TEST(GalleryLatin, TheAllowedLatinIsOnlyWhatAChinesePlayerReadsAsItIs)
{
    for (const char* fine : { "扩建 11X11", "等级 0 x1", "X3", "2X 连击", "下一点体力：4分54秒", "VS", "×", "i",
             "TS10001", "登入 Facebook" })
        EXPECT_EQ(ScreenChecks::latin(fine), "") << fine;
    for (const char* english :
        { "Buy", "Unlock", "Dec 15, 2026", "4024 days", "5 Crystals for 8", "XP", "Expires in 3d", "Offer Expired.",
            "4m 54s", "30s", "Get 50", "Replay for 6     and 3", "元宵灯会.", "X", " x ", "2Xs", "X 连击" })
        EXPECT_NE(ScreenChecks::latin(english), "") << english;
}

// The other edition's characters, from the converter's dictionaries: a store tab left in
// simplified characters fails the traditional edition, its traditional title the simplified one;
// characters both write alike fail neither, nor do Taiwan's own forms in its edition.
TEST(GalleryCharacters, EachEditionRefusesTheOtherEditionsCharacters)
{
    EXPECT_GT(EditionCharacters::simplifiedOnlyCount(), 2000u);
    EXPECT_GT(EditionCharacters::traditionalOnlyCount(), 2000u);
    struct Case {
        const char* edition;
        const char* text;
        const char* foreign;
    };
    const Case cases[] = {
        { "zh_tw", "购买金币", "购买币" },
        { "zh_tw", "購買金幣", "" },
        { "zh_cn", "購買金幣", "購買幣" },
        { "zh_cn", "购买金币", "" },
        { "zh_tw", "邻居们这里", "邻们这" },
        { "zh_cn", "茶館裡的後院", "館裡後" },
        { "zh_tw", "完成 x3 VS 提示", "" },
        { "zh_cn", "完成 x3 VS 提示", "" },
        { "zh_tw", "升級宝塔", "宝" },
        { "zh_tw", "砖块", "砖块" },
        { "zh_tw", "时光水晶", "时" },
        { "zh_cn", "無法連接服務器", "無連務" },
        { "zh_tw", "神秘禮物 台灣 面", "" },
        { "zh_cn", "后面 里 台", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditionCharacters::foreignIn(c.edition, c.text), c.foreign) << c.edition << " " << c.text;
}

// Each check fails on its plant and passes the same screen without it: a raw key, an English word,
// a simplified character in the traditional edition, a 6-pixel label on the small phone, a menu
// left open under a scene, a badge over a title, and a button past the edge or under another view.
TEST(ScreenChecksPlants, EachCheckFailsOnItsPlantAndOnlyThere)
{
    const std::set<std::string> tables { "BuildingStatus", "BuildingUnderConstruction", "a1", "a2",
        "timeCrystalComingSoon", "offer_expired" };
    struct Case {
        const char* name;
        const char* edition;
        bool smallPhone;
        nlohmann::json texts;
        nlohmann::json buttons;
        const char* fault; // the start of the fault its check reports, "" for none
    };
    using J = nlohmann::json;
    const auto text = [](const char* shown, double px = 12) {
        return J::array({ { { "in", "label" }, { "layout", "Plant" }, { "text", shown }, { "px", px } } });
    };
    const auto button = [](J fields) {
        J entry = { { "button", "Button id:plant" }, { "frame", { 0, 0, 40, 20 } }, { "inside", true } };
        entry.update(fields);
        return J::array({ entry });
    };
    const Case cases[] = {
        { "clean", "zh_tw", true, text("等級 1 x3"), button(J::object()), "" },
        { "raw numbered key", "zh_tw", false, text("BuildingStatus.a1 1"), nullptr, "raw key" },
        { "raw key of a table", "zh_cn", false, text("timeCrystalComingSoon"), nullptr, "raw key" },
        { "English word", "zh_cn", false, text("Replay for 6"), nullptr, "Latin" },
        { "simplified in zh_tw", "zh_tw", false, text("升級宝塔"), nullptr, "script" },
        { "traditional in zh_cn", "zh_cn", false, text("無法連接"), nullptr, "script" },
        { "6 px label on the small phone", "zh_cn", true, text("等级", 6.0), nullptr, "small" },
        { "6 px label elsewhere", "zh_cn", false, text("等级", 6.0), nullptr, "" },
        { "9 px label on the small phone", "zh_cn", true, text("等级", 9.0), nullptr, "" },
        { "a menu under a scene", "zh_cn", false,
            J::array({ { { "in", "musicButton" }, { "layout", "SettingsMenu" }, { "text", "音乐" },
                { "menu", "View id:settingsMenu" }, { "behind", "View id:hogScene" } } }),
            nullptr, "left open" },
        { "a menu in front", "zh_cn", false,
            J::array({ { { "in", "musicButton" }, { "layout", "SettingsMenu" }, { "text", "音乐" },
                { "menu", "View id:settingsMenu" } } }),
            nullptr, "" },
        { "a name cut at its tile's edge", "zh_tw", true,
            J::array({ { { "in", "neighborTileName" }, { "layout", "NeighborTileView" }, { "text", "竹林小築" },
                { "px", 9.0 }, { "cut", true } } }),
            nullptr, "cut" },
        { "a badge over a title", "zh_tw", false,
            J::array({ { { "in", "featureTile" }, { "layout", "FeatureTile" }, { "text", "月亮門" },
                { "over", "ImageView id:starBadge" } } }),
            nullptr, "covered" },
        { "button past the edge", "zh_cn", false, J::array(), button({ { "inside", false } }), "button" },
        { "button under a view", "zh_cn", false, J::array(), button({ { "under", "ImageView id:cover" } }), "button" },
        { "two buttons overlapping", "zh_cn", false, J::array(),
            J::array({ { { "button", "Button id:a" }, { "frame", { 0, 0, 40, 20 } }, { "inside", true } },
                { { "button", "Button id:b" }, { "frame", { 30, 10, 40, 20 } }, { "inside", true } } }),
            "button" },
        { "a quest's icon and its own banner", "zh_cn", false, J::array(),
            J::array({ { { "button", "Button id:questIcon-1" }, { "frame", { 30, 130, 80, 80 } }, { "inside", true } },
                { { "button", "Button id:tapMe-1" }, { "frame", { 105, 143, 172, 74 } }, { "inside", true } } }),
            "" },
        { "a quest's icon and another quest's banner", "zh_cn", false, J::array(),
            J::array({ { { "button", "Button id:questIcon-3" }, { "frame", { 30, 130, 80, 80 } }, { "inside", true } },
                { { "button", "Button id:tapMe-1" }, { "frame", { 105, 143, 172, 74 } }, { "inside", true } } }),
            "button" },
        { "a button inside another", "zh_cn", false, J::array(),
            J::array({ { { "button", "Button id:a" }, { "frame", { 0, 0, 40, 20 } }, { "inside", true } },
                { { "button", "Button id:b" }, { "frame", { 30, 10, 10, 10 } }, { "inside", true } } }),
            "" },
    };
    for (const Case& c : cases) {
        ScreenChecks checks({ c.edition, c.smallPhone, c.smallPhone, tables });
        const auto faults = checks.faults(c.texts, c.buttons);
        if (std::string(c.fault).empty()) {
            EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults[0]);
        } else {
            // Its own check finds it (a raw key is Latin too).
            EXPECT_TRUE(std::any_of(
                faults.begin(), faults.end(), [&](const std::string& fault) { return fault.rfind(c.fault, 0) == 0; }))
                << c.name << ": " << (faults.empty() ? "no fault" : faults[0]);
        }
    }
}

// The lines of a run's output that are JSON state lines with `key`.
std::vector<nlohmann::json> stateLines(const std::string& out, const char* key)
{
    std::vector<nlohmann::json> states;
    std::istringstream lines(out);
    const std::string marker = std::string("\"") + key + "\":";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"line\":", 0) == 0 && line.find(marker) != std::string::npos)
            states.push_back(nlohmann::json::parse(line));
    return states;
}

TEST_P(GalleryTest, EveryScreenIsPicturedAndPassesTheScreenChecks)
{
    const auto& c = GetParam();
    std::ifstream in(fs::path(TESSALY_E2E_SCRIPTS) / c.script);
    std::stringstream text;
    text << in.rdbuf();
    std::string tour = text.str();
    // Outside production a developer build's help button opens the developer console, and its
    // build information stands in a corner: neither is a player's screen.
    const bool developer = isDeveloperBuild();
    if (const std::size_t from = tour.find("tap id:helpButton\n"); developer && from != std::string::npos) {
        const std::size_t to = tour.find("tap id:helpView.back\n", from);
        ASSERT_NE(to, std::string::npos);
        tour.erase(from, to + 21 - from);
    }
    for (const auto& [line, instead] : c.otherwise) {
        ASSERT_NE(tour.find(line), std::string::npos) << "a line the device plays otherwise is gone: " << line;
        for (std::size_t at = tour.find(line); at != std::string::npos; at = tour.find(line, at + instead.size()))
            tour.replace(at, line.size(), instead);
    }
    const std::string pictures = std::string("gallery/") + c.label + "/";
    for (std::size_t at = tour.find("gallery/"); at != std::string::npos;
         at = tour.find("gallery/", at + pictures.size()))
        tour.replace(at, 8, pictures);
    // Each screen's texts are followed by its buttons.
    for (std::size_t at = tour.find("\nstate texts\n"); at != std::string::npos;
         at = tour.find("\nstate texts\n", at + 1))
        tour.insert(at + 13, "state buttons\n");
    fs::create_directories(folder() / pictures);
    const fs::path script = writeScript(std::string(c.label) + ".script", tour);
    ProcessRun result = run({ "--device", c.device, "--edition", c.edition, "--script", script.string() }, 400);
    ASSERT_EQ(result.status, 0) << result.ending() << "\n" << result.err;

    std::size_t shots = 0;
    for (std::size_t at = tour.find("\nscreenshot "); at != std::string::npos;
         at = tour.find("\nscreenshot ", at + 1)) {
        const std::string name = tour.substr(at + 12, tour.find('\n', at + 1) - at - 12);
        EXPECT_GT(coloursOf(folder() / name), 24u) << name << " looks blank";
        ++shots;
    }
    EXPECT_GT(shots, 4u);
    const std::vector<nlohmann::json> states = stateLines(result.out, "texts");
    const std::vector<nlohmann::json> buttonLines = stateLines(result.out, "buttons");
    ASSERT_EQ(states.size(), buttonLines.size()) << "each screen's texts are followed by its buttons";
    const bool smallPhone = std::string(c.device) == "iphone";
    const bool phone = std::string(c.device).rfind("iphone", 0) == 0;
    ScreenChecks checks(
        { c.edition, smallPhone, phone, ScreenChecks::tableNames(DevServerProcess::demoContentFolder(), c.edition) });
    for (const auto& state : states)
        checks.notePlayerNames(state["texts"]);
    for (std::size_t i = 0; i < states.size(); ++i) {
        nlohmann::json texts = nlohmann::json::array();
        for (const auto& shown : states[i]["texts"])
            if (!(developer && shown["in"] == "buildInformation"))
                texts.push_back(shown);
        for (const std::string& fault : checks.faults(texts, buttonLines[i]["buttons"]))
            ADD_FAILURE() << "line " << states[i]["line"] << ": " << fault;
    }
    EXPECT_GE(states.size(), shots) << "each picture's texts are read";
    std::cout << "screen checks " << c.label << ": " << states.size() << " screens, " << checks.counts().texts
              << " texts (" << checks.counts().measured << " measured), " << checks.counts().buttons << " buttons"
              << std::endl;
    if (phone) {
        EXPECT_GT(checks.counts().measured, 20u) << "a phone's texts are measured";
    }

    // On the phone whose screen has 480 x 320 pixels, no two of the bars' controls (the garden's
    // top bar, the scene's two bars, the settings menu's items) overlap, so a finger meant for one
    // never lands on the other.
    if (!smallPhone)
        return;
    // In a scene the scene's own top bar spans the screen: beside its end, left of the settings
    // button, nothing of the garden's bar (its "+" and grass) shows through.
    if (std::string(c.script) == "gallery-scenes.script") {
        auto picture = Image::fromFile(folder() / pictures / "04-scene-playing.png");
        ASSERT_TRUE(picture.ok()) << picture.error();
        cairo_surface_t* surface = (*picture)->surface();
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const std::uint32_t bar = 0x3b2614;
        int other = 0;
        for (int y = 2; y < 20; ++y)
            for (int x = 430; x < 455; ++x)
                if ((reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride)[x] & 0xffffff) != bar)
                    ++other;
        EXPECT_EQ(other, 0) << "pixels beside the scene bar's end that are not the bar's";
    }
    std::istringstream treeLines(result.out);
    std::size_t trees = 0;
    for (std::string line; std::getline(treeLines, line);) {
        if (line.rfind("{\"line\":", 0) != 0 || line.find("\"tree\":") == std::string::npos)
            continue;
        ++trees;
        const auto state = nlohmann::json::parse(line);
        struct Control {
            std::string id;
            double x, y, w, h;
        };
        std::vector<Control> controls;
        static const std::set<std::string> holders { "isoTopHud", "settingsMenu", "hogTopHud", "hogBottomHud" };
        std::function<void(const nlohmann::json&, bool)> collect = [&](const nlohmann::json& view, bool inBar) {
            const std::string id = view.value("id", "");
            inBar = inBar || holders.count(id);
            if (inBar && view.value("class", "") == "Button" && view.value("touches", true) && view.contains("frame")) {
                const auto& f = view["frame"];
                controls.push_back(
                    { id, f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>() });
            }
            if (view.contains("subviews"))
                for (const auto& sub : view["subviews"])
                    collect(sub, inBar);
        };
        for (const auto& view : state["tree"])
            collect(view, false);
        EXPECT_GT(controls.size(), 2u) << "line " << state["line"];
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const Control& a = controls[i];
                const Control& b = controls[j];
                const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(overlap) << "line " << state["line"] << ": " << a.id << " and " << b.id << " overlap";
            }
    }
    EXPECT_GT(trees, 0u) << "the bars' controls are looked at";
}

INSTANTIATE_TEST_SUITE_P(Devices, GalleryTest,
    ::testing::Values(GalleryRun { "ipad_cn", "gallery.script", "ipad", "zh_cn" },
        GalleryRun { "ipad_tw", "gallery.script", "ipad", "zh_tw" },
        GalleryRun { "phone_cn", "gallery.script", "iphone", "zh_cn", kPhoneFreeGold },
        GalleryRun { "phone_tw", "gallery.script", "iphone", "zh_tw", kPhoneFreeGold },
        GalleryRun { "retinaPhone_cn", "gallery.script", "iphone-retina", "zh_cn", kPhoneFreeGold },
        GalleryRun { "retinaPhone_tw", "gallery.script", "iphone-retina", "zh_tw", kPhoneFreeGold },
        GalleryRun { "ipadScenes_cn", "gallery-scenes.script", "ipad", "zh_cn" },
        GalleryRun { "ipadScenes_tw", "gallery-scenes.script", "ipad", "zh_tw" },
        GalleryRun { "ipadGarden_cn", "gallery-garden.script", "ipad", "zh_cn" },
        GalleryRun { "ipadGarden_tw", "gallery-garden.script", "ipad", "zh_tw" },
        GalleryRun { "phoneGarden_cn", "gallery-garden.script", "iphone", "zh_cn" },
        GalleryRun { "phoneGarden_tw", "gallery-garden.script", "iphone", "zh_tw" },
        GalleryRun { "retinaPhoneGarden_cn", "gallery-garden.script", "iphone-retina", "zh_cn" },
        GalleryRun { "retinaPhoneGarden_tw", "gallery-garden.script", "iphone-retina", "zh_tw" },
        GalleryRun { "phoneScenes_cn", "gallery-scenes.script", "iphone", "zh_cn", kPhoneTile },
        GalleryRun { "phoneScenes_tw", "gallery-scenes.script", "iphone", "zh_tw", kPhoneTile },
        GalleryRun { "retinaPhoneScenes_cn", "gallery-scenes.script", "iphone-retina", "zh_cn", kPhoneTile },
        GalleryRun { "retinaPhoneScenes_tw", "gallery-scenes.script", "iphone-retina", "zh_tw", kPhoneTile }),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace tessaly::test
