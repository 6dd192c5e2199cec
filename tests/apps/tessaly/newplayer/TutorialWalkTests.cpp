// The first-run tutorial of a new player ("server player tutorial") walked from its welcome to its
// end in this process against the local server, with the walk of tests/e2e/scripts (its pictures
// left out), on the iPad and on a phone's 1152-point layout: every step's view carries the step
// table's dictionary for the device, taps beside the holes of steps 5 and 9 do nothing, the stages
// reach the server in order, the walk's ledgers find the bars and the server agreeing after every
// stage, the statue's present (1000 silver) and the tutorial quest's reward (2000) are the server's,
// paid once by the stages that follow them and shown when their replies come, and the game is left
// as outside the tutorial. Every game-server command from "system_ready" on, in
// the order the client made them, is compared with the device's expected log,
// expected_tutorial_requests.json or expected_tutorial_requests_phone.json (--rewrite-expected
// writes it anew). A relaunch on the same home then starts without the
// tutorial and opens the newspaper.
#include "NewPlayerRun.h"

#include "app/GameViewController.h"
#include "foundation/StringUtils.h"
#include "garden/hud/ISOBottomHudController.h"
#include "garden/world/ModeManager.h"
#include "garden/world/PlacementPopover.h"
#include "quests/ITutorialHost.h"
#include "quests/TutorialConversationController.h"
#include "quests/TutorialManager.h"
#include "quests/TutorialStepTable.h"
#include "quests/TutorialViewController.h"
#include "script/ScriptJson.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"
#include "support/TempHome.h"
#include "ui/Button.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test::newplayer {
namespace {

constexpr std::int64_t kServerTime = 1300000000;
// Where the walk is paused: the statue's tap-to-finish, and step 26 up with its present of silver.
constexpr const char* kTheFinish = "construction-tap 1107";
constexpr const char* kAfterThePresent = "tap id:newSceneClose";
constexpr long long kStatuePresent = 1000;
constexpr long long kQuestReward = 2000;

// A device of the walk, and the lines its layout plays otherwise: the phone's own screens take
// some controls in two taps. Every line is a finger's: the holes stand over the controls their
// steps name on every device.
struct WalkDevice {
    const char* name;
    bool pad;
    // The expected request log: the scene's finds carry their times, which the device's own
    // screens move.
    const char* expectedLog;
    std::vector<std::pair<std::string, std::string>> otherwise;
};

const WalkDevice kWalkDevices[] = {
    { "ipad", true, "expected_tutorial_requests.json", {} },
    { "phone", false, "expected_tutorial_requests_phone.json",
        {
            // Step 6: the phone's scene list is the small screen's, shown enlarged, its first tile
            // in the hole. A phone's tile takes two presses: the first enlarges it.
            { "tap id:tile-28", "tap id:tile-28\nadvance 1\ntap id:tile-28" },
        } },
    // The phone of screen scale 1: the same layout in half the pixels.
    { "phone1x", false, "expected_tutorial_requests_phone.json",
        {
            { "tap id:tile-28", "tap id:tile-28\nadvance 1\ntap id:tile-28" },
        } },
};

// A case's parameter is printed by its name, so the case keeps its name from run to run.
void PrintTo(const WalkDevice& device, std::ostream* out)
{
    *out << device.name;
}

// The walk as the headless run plays it, without its pictures, with the device's own lines.
std::string walkScript(const WalkDevice& device)
{
    std::ifstream in(std::filesystem::path(TESSALY_E2E_SCRIPTS) / "tutorial-walk.script");
    std::string text, line;
    std::size_t replaced = 0;
    while (std::getline(in, line)) {
        if (line.rfind("screenshot ", 0) == 0)
            continue;
        auto other = std::find_if(
            device.otherwise.begin(), device.otherwise.end(), [&line](const auto& pair) { return pair.first == line; });
        if (other != device.otherwise.end()) {
            line = other->second;
            ++replaced;
        }
        text += line + "\n";
    }
    EXPECT_EQ(replaced, device.otherwise.size()) << "a line the device plays otherwise is gone from the walk";
    return text;
}

// Every state line "state tutorial" printed, in order.
std::vector<Json> tutorialStates(const std::string& out)
{
    std::vector<Json> states;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("{\"line\":", 0) != 0)
            continue;
        Json state = Json::parse(line, nullptr, false);
        if (state.is_object() && state.contains("tutorial"))
            states.push_back(state["tutorial"]);
    }
    return states;
}

Json jsonOf(const Value& value)
{
    return Json::parse(ScriptJson::line(value), nullptr, false);
}

// What the step table gives a step's view on this device (the manager adds the panel's text to
// step 6's title off iPad). Off iPad step 25 follows the garden's zoom: the build button's 2.0,
// which the purchase leaves as it is (only the drawer's back button zooms out again).
Json expectedDictionary(int step, bool pad)
{
    if (TutorialStepTable::kindOf(step) == TutorialStepTable::Kind::Bubble)
        return jsonOf(TutorialStepTable::bubbleData(step));
    const float zoom = !pad && step == 25 ? ISOBottomHudController::kPhoneDrawerZoom : 1.0f;
    Value data = TutorialStepTable::overlayData(step, pad, pad ? 1024 : 1152, zoom);
    if (step == 6 && !pad)
        data.set(TutorialStepTable::kTitleKey,
            stringValueOf(data[TutorialStepTable::kTitleKey])
                + UITextManager::getPanelTextByKey("3", TutorialConversationController::kClassName).value_or(""));
    return jsonOf(data);
}

class TutorialWalk : public MarkedSessionFixture, public ::testing::WithParamInterface<WalkDevice> {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.serverTime = kServerTime;
        return options;
    }

    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.closeStartPopups = false;
        options.edition = "zh_cn";
        options.device = GetParam().name;
        options.home = m_home;
        return options;
    }

    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }

    // Step 22 on screen (window points): the statue's preview, the popover and its buttons clear
    // of the guide's box, the flip and cancel buttons clear of the arrow and its swing.
    void expectThePlacementInSight()
    {
        auto manager = TutorialManager::existingInstance();
        ASSERT_TRUE(manager && manager->host());
        ASSERT_EQ(manager->currentTutorialStep(), TutorialManager::kPlacementStep);
        const std::optional<Rect> preview = manager->host()->tutorialPreviewFrame();
        ASSERT_TRUE(preview) << "no statue being placed";
        auto overlay = TutorialViewController::getInstanceIfMade();
        ASSERT_TRUE(overlay && overlay->toolTipView && overlay->arrowImgView);
        auto onScreen = [](const View& view) { return view.convertRectTo(view.bounds(), nullptr); };
        const Rect box = onScreen(*overlay->toolTipView);
        Rect arrow = onScreen(*overlay->arrowImgView);
        arrow = { arrow.origin.x - TutorialViewController::kArrowDistance,
            arrow.origin.y - TutorialViewController::kArrowDistance,
            arrow.size.width + 2 * TutorialViewController::kArrowDistance,
            arrow.size.height + 2 * TutorialViewController::kArrowDistance };
        PlacementPopover& popover = ModeManager::sharedInstance()->placementPopover();
        ASSERT_TRUE(popover.isShown());
        const Rect screen = overlay->window() ? overlay->window()->bounds() : Rect {};
        EXPECT_TRUE(screen.intersection(*preview) == *preview) << "the statue is off the screen";
        const std::pair<const char*, Rect> sights[] = { { "the statue", *preview },
            { "the popover", onScreen(*popover.view()) }, { "the flip button", onScreen(*popover.flipButton) },
            { "the cancel button", onScreen(*popover.cancelButton) } };
        for (const auto& [name, frame] : sights) {
            EXPECT_FALSE(box.intersects(frame)) << name << " under the guide's box";
            if (std::string_view(name).find("button") != std::string_view::npos) {
                EXPECT_FALSE(arrow.intersects(frame)) << name << " under the arrow";
            }
        }
    }

    long long serverSilver()
    {
        auto player = server().playerState();
        return player && player->is_object() ? numberOf((*player)["user"]["ingame_cash"]) : -1;
    }

    std::shared_ptr<TempHome> m_home = std::make_shared<TempHome>();
};

TEST_P(TutorialWalk, ANewPlayerWalksEveryStepAndARelaunchStartsWithoutTheTutorial)
{
    if (sanitizedVariant(!GetParam().pad))
        GTEST_SKIP() << "the phones' walks run in the plain build";
    const bool pad = GetParam().pad;
    const std::string walk = walkScript(GetParam());
    const std::size_t finish = walk.find(kTheFinish);
    const std::size_t split = walk.find(kAfterThePresent);
    ASSERT_NE(finish, std::string::npos) << "the walk has no tap-to-finish to pause at";
    ASSERT_NE(split, std::string::npos) << "the walk has no step 26 to pause at";

    // Up to step 22, the statue placed: it stands in sight beside the guide's box, and the arrow
    // leaves the popover's other buttons to the finger.
    const std::size_t placing = walk.find("tutorial-tap click", walk.find("tutorial-wait 22"));
    ASSERT_LT(placing, finish) << "the walk has no placement to pause at";
    ASSERT_NO_FATAL_FAILURE(play(walk.substr(0, placing)));
    ASSERT_NO_FATAL_FAILURE(expectThePlacementInSight());

    // Up to step 26: its present of silver is the server's, paid once and shown as it came.
    ASSERT_NO_FATAL_FAILURE(play(walk.substr(placing, finish - placing)));
    ASSERT_TRUE(m_ready->isSet()) << "no \"system_ready\" reached the mark";
    const long long before = serverSilver();
    EXPECT_EQ(UserModel::shared()->ingameCash(), before);
    ASSERT_NO_FATAL_FAILURE(play(walk.substr(finish, split - finish)));
    EXPECT_EQ(serverSilver(), before + kStatuePresent) << "step 26's present";
    EXPECT_EQ(UserModel::shared()->ingameCash(), serverSilver());
    ASSERT_NO_FATAL_FAILURE(play(walk.substr(split)));
    // The quest's reward came with the stage its popup saved: both presents, each once.
    EXPECT_EQ(serverSilver(), before + kStatuePresent + kQuestReward);
    EXPECT_EQ(UserModel::shared()->ingameCash(), serverSilver());

    // Every step was shown, in order, each view with the step table's dictionary.
    const std::vector<Json> states = tutorialStates(session().output());
    std::vector<int> steps;
    for (const Json& state : states) {
        const int step = state["step"].get<int>();
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
        SCOPED_TRACE("step " + std::to_string(step));
        const Json& view = !state["bubble"].is_null() ? state["bubble"] : state["overlay"];
        if (TutorialStepTable::kindOf(step) == TutorialStepTable::Kind::Other || !state["mode"].get<bool>())
            continue;
        ASSERT_FALSE(view.is_null()) << "no view up";
        EXPECT_EQ(view["data"], expectedDictionary(step, pad));
    }
    std::vector<int> all;
    for (int step = TutorialManager::kFirstStep; step <= TutorialManager::kLastStep; ++step)
        all.push_back(step);
    EXPECT_EQ(steps, all);

    // The stages in order, each with the player's id.
    auto stages = server().requestsFor("user.updateTutorialStage");
    ASSERT_TRUE(stages) << stages.error();
    std::vector<std::string> sent;
    for (const Json& request : *stages) {
        EXPECT_EQ(request["arguments"][0], "10001");
        sent.push_back(request["arguments"][1].get<std::string>());
    }
    EXPECT_EQ(sent, (std::vector<std::string> { "11", "12", "13", "14", "15", "16", "17" }));

    // The game as outside the tutorial: no mode, the usual loop, the quests' icons, nothing of
    // the tutorial left on screen.
    auto game = GameViewController::sharedInstance();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->isTutorialMode());
    EXPECT_TRUE(game->isGameplayLoopRunning());
    EXPECT_DOUBLE_EQ(game->gameplayInterval(), 1.0);
    const Json& last = states.back();
    EXPECT_TRUE(last["bubble"].is_null());
    EXPECT_TRUE(last["overlay"].is_null());
    // A playable garden: its bottom bar up, and the time machine's tap (the walk's last) opened
    // the scenes rather than the edit popover.
    EXPECT_TRUE(session().context().state("hud")["hud"]["bottom"]["shown"].asBool());
    EXPECT_TRUE(session().context().shownView("id:SceneSelectPanel").ok());
    EXPECT_FALSE(session().context().shownView("id:EditModePopUp").ok());
    auto views = ViewManager::sharedInstance();
    ASSERT_TRUE(views && views->isoLayer());
    EXPECT_EQ(views->isoLayer()->viewWithTag(TutorialManager::kQuestButtonTag), nullptr);
    EXPECT_EQ(views->isoLayer()->viewWithTag(TutorialManager::kReadyBuildingTag), nullptr);
    const std::string out = session().output();
    const std::size_t questLine = out.rfind("\"questhud\":");
    ASSERT_NE(questLine, std::string::npos) << "no quest icons printed";
    const std::size_t lineStart = out.rfind("{\"line\":", questLine);
    const std::string hud = out.substr(lineStart, out.find('\n', questLine) - lineStart);
    const Json questHud = Json::parse(hud, nullptr, false);
    ASSERT_TRUE(questHud.is_object()) << hud;
    EXPECT_FALSE(questHud["questhud"]["icons"].empty()) << "the demo quests' icons";
    EXPECT_NE(out.find("\"popups\":[]"), std::string::npos) << "a popup is left";

    // The next refresh of the player shows the server's silver.
    ASSERT_NO_FATAL_FAILURE(
        play("background\nadvance 1\nforeground\nwait notification userDataUpdatedInEnteringForeground "
             "within 10\nadvance 1\n"));
    EXPECT_EQ(UserModel::shared()->ingameCash(), serverSilver());

    EXPECT_TRUE(noUnknownCommands(server()));
    bool rewritten = false;
    EXPECT_TRUE(matchesExpectedLog(runFolder() / GetParam().expectedLog,
        gameCommandsAfter(server(), m_ready->seq(), CommandOrder::Client), rewritten));

    // A relaunch on the same home and server: stage 17 is the last, so no tutorial, and the
    // newspaper opens.
    endSession();
    GameSessionOptions again = sessionOptions();
    GameSession relaunch(again, &server());
    ASSERT_TRUE(relaunch.boot());
    auto ready = relaunch.runToReady();
    ASSERT_TRUE(ready) << ready.error();
    ScriptOutcome opened = relaunch.runScript("advance 3\nledger relaunched\nstate tutorial\nstate popups\n");
    ASSERT_TRUE(opened.ok()) << opened.message;
    EXPECT_FALSE(GameViewController::sharedInstance()->isTutorialMode());
    EXPECT_NE(relaunch.output().find("NewsPaper"), std::string::npos) << relaunch.output();
    if (rewritten)
        GTEST_SKIP() << "wrote " << GetParam().expectedLog;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, TutorialWalk, ::testing::ValuesIn(kWalkDevices), [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tessaly::test::newplayer
