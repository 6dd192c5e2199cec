// Paths a player takes through the whole client against the local server: continuing a saved
// scene, the time machine, purchases after edits, writes of unknown outcome.
#include "app/GameViewController.h"
#include "garden/world/ModeManager.h"
#include "hog/scene/HOGManager.h"
#include "hog/scene/SceneItemsVO.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "quests/HelpView.h"
#include "quests/TutorialManager.h"
#include "server/NetController/NetController.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/SceneVO.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "store/MonetizationView.h"
#include "store/NeedMoreCrystalPopup.h"
#include "store/NotEnoughEnergyPopUp.h"
#include "store/TimeCrystalLockedScenePopup.h"
#include "support/ConsoleCapture.h"
#include "support/GameSession.h"
#include "ui/Label.h"
#include "ui/View.h"
#include "ui/WebView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kPottedBonsai = "1002"; // 200 silver, built at once
constexpr const char* kStoneBench = "1008"; // 100 silver, built at once

// Drops the class names of a reply, as a server sending plain dictionaries would.
void dropClassNames(Json& value)
{
    if (value.is_object()) {
        value.erase("$class");
        for (auto& [key, member] : value.items())
            dropClassNames(member);
    } else if (value.is_array()) {
        for (auto& member : value)
            dropClassNames(member);
    }
}

class PlayerPaths : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }

    // The cell of the create mode's preview, "X Z".
    std::string previewCell()
    {
        const Value preview = session().context().state("garden")["garden"]["preview"];
        return preview.isKeyed() ? std::to_string(preview["x"].asInt()) + " " + std::to_string(preview["z"].asInt())
                                 : std::string("none");
    }

    // From the garden's create mode: the preview dragged from where it stands to `cell`.
    void dragPreview(const char* did, const std::string& cell)
    {
        play(std::string("force-garden-mode create ") + did + "\nadvance 1\n");
        play("garden-drag " + previewCell() + " " + cell + "\n");
    }

    // The same, bought; the answer has come back and the next preview is cancelled.
    void buyOnto(const char* did, const std::string& cell)
    {
        dragPreview(did, cell);
        play("garden-press placement.acceptButton\nwait notification activateIsoLayer\n"
             "advance 0.5\ngarden-press placement.cancelButton\nadvance 1\n");
    }

    void launch()
    {
        ASSERT_TRUE(session().runToReady());
        play("advance 2\n");
    }

    static Json demoReply(const char* command)
    {
        std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / (std::string(command) + ".json"));
        return Json::parse(in, nullptr, false);
    }

    // Whether the garden draws a building of `did` on the cell, and the player model lists it there.
    static bool shownAt(const std::string& did, int x, int z)
    {
        World* world = GameViewController::sharedInstance()->collaborators().world;
        bool drawn = false;
        if (world) {
            for (const auto& building : world->buildingControllers()) {
                auto record = ModeManager::recordOf(building.get());
                drawn = drawn || (record && record->didText() == did && record->m_x == x && record->m_z == z);
            }
        }
        bool listed = false;
        auto user = UserModel::shared();
        if (user && user->museumDecorations())
            for (const auto& record : *user->museumDecorations())
                listed = listed || (record && record->didText() == did && record->m_x == x && record->m_z == z);
        return drawn && listed;
    }

    // How many requests went to a content address containing `part`.
    std::size_t contentRequests(const std::string& part)
    {
        auto log = server().requestLog();
        std::size_t count = 0;
        for (const Json& entry : log ? *log : std::vector<Json>())
            if (entry.value("path", std::string()).find(part) != std::string::npos)
                ++count;
        return count;
    }
};

// "Continue" on the question about a scene left in the middle opens that scene: its item texts
// are asked for under the scene's name, and no loading failure ends the game.
TEST_F(PlayerPaths, ContinuingASavedSceneOpensTheScene)
{
    Json bootstrap = demoReply("bootstrap.load");
    ASSERT_FALSE(bootstrap.is_discarded());
    bootstrap["dataVO"]["saved_mission"] = { { "mid", "1001" } };
    ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    ASSERT_NO_FATAL_FAILURE(launch());

    auto* question
        = dynamic_cast<GenericPopUp*>(ViewManager::sharedInstance()->isPopupVisible(GenericPopUp::kClassName));
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->panelName(), GenericPopUp::kSkipScenePopup);
    question->rightButtonPressed(nullptr);
    ASSERT_NO_FATAL_FAILURE(play("dialogue close within 20\nscene-wait playing within 20\n"));
    EXPECT_EQ(HOGManager::sharedInstance()->currentMissionId, "1001");
    EXPECT_EQ(contentRequests("text_manager_items_mission_"), 0u);
    EXPECT_GE(contentRequests("text_manager_items_scene_"), 1u);
    EXPECT_EQ(session().exitStatus(), std::nullopt);
}

// A neighbour's blitz round left in the middle is offered with its neighbour: "continue" loads that
// round again under the neighbour's id (the blitz load, never the player's own scene load), and a
// round the server will not load again is given up with the scene's notice while the game goes on
// in the garden, the offer gone.
class ResumedBlitz : public PlayerPaths, public ::testing::WithParamInterface<bool> {
protected:
    void offerTheLeftRound()
    {
        Json bootstrap = demoReply("bootstrap.load");
        ASSERT_FALSE(bootstrap.is_discarded());
        bootstrap["dataVO"]["saved_mission"] = { { "mid", "1101" }, { "uid", "10002" } };
        ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
        ASSERT_NO_FATAL_FAILURE(launch());
    }
};

TEST_P(ResumedBlitz, TheNeighboursRoundIsLoadedAgainOrGivenUpWithoutEndingTheGame)
{
    const bool refused = GetParam();
    if (refused) {
        ASSERT_TRUE(
            server().addFault({ { "kind", "errorVO" }, { "command", "start_scene.loadblitz" }, { "code", 404 } }));
    }
    ASSERT_NO_FATAL_FAILURE(offerTheLeftRound());
    auto* question
        = dynamic_cast<GenericPopUp*>(ViewManager::sharedInstance()->isPopupVisible(GenericPopUp::kClassName));
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->panelName(), GenericPopUp::kSkipScenePopup);
    question->rightButtonPressed(nullptr);
    ASSERT_NO_FATAL_FAILURE(play("advance 5\n"));

    auto loads = server().requestsFor("start_scene.loadblitz");
    ASSERT_TRUE(loads) << loads.error();
    ASSERT_EQ(loads->size(), 1u);
    EXPECT_EQ((*loads)[0]["arguments"], Json({ { "uid", "10002" }, { "mid", "1101" } }));
    auto plainLoads = server().requestsFor("start_scene.load");
    ASSERT_TRUE(plainLoads) << plainLoads.error();
    EXPECT_EQ(plainLoads->size(), 0u);
    EXPECT_EQ(session().exitStatus(), std::nullopt) << "the game goes on";
    EXPECT_TRUE(UserModel::shared()->savedMission().isNullish()) << "the offer is answered";
    auto aborts = server().requestsFor("scene_progress.abortScene");
    ASSERT_TRUE(aborts) << aborts.error();
    if (refused) {
        ASSERT_EQ(aborts->size(), 1u) << "given up at the server";
        EXPECT_EQ((*aborts)[0]["arguments"], Json({ { "mid", "1101" } }));
        auto* notice
            = dynamic_cast<GenericPopUp*>(ViewManager::sharedInstance()->isPopupVisible(GenericPopUp::kClassName));
        ASSERT_NE(notice, nullptr) << "the scene's notice";
        EXPECT_EQ(notice->fatalCause(), std::nullopt);
        EXPECT_EQ(HOGManager::sharedInstance()->openPlayMission(), 0);
    } else {
        EXPECT_EQ(aborts->size(), 0u);
        ASSERT_NO_FATAL_FAILURE(play("scene-wait playing within 20\n"));
        EXPECT_EQ(HOGManager::sharedInstance()->gameMode, SceneItemsVO::kModeBlitz);
        EXPECT_EQ(HOGManager::sharedInstance()->openPlayMission(), 1101);
        EXPECT_EQ(HOGManager::sharedInstance()->openPlayOwner(), "10002");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ResumedBlitz, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "refused" : "loaded"); });

// The demo garden's time machine opens the scene selection; the overlay laid over the garden
// while it opens is gone, so the garden answers touches once the selection closes.
TEST_F(PlayerPaths, TheTimeMachineOpensTheScenesAndLeavesTheGardenTouchable)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    auto views = ViewManager::sharedInstance();
    ASSERT_NO_FATAL_FAILURE(play("garden-tap 0 0\nadvance 0.5\n"));
    auto panel = views->getPopupIfOpen(names::kSceneSelectPanel);
    ASSERT_NE(panel, nullptr) << "the time machine opens the scene selection";
    EXPECT_EQ(views->isoLayer()->viewWithTag(HOGManager::kGardenOverlayTag), nullptr);

    panel->close();
    ASSERT_NO_FATAL_FAILURE(play("advance 1\ngarden-tap 0 0\nadvance 0.5\n"));
    EXPECT_NE(views->getPopupIfOpen(names::kSceneSelectPanel), nullptr) << "a second tap reaches the garden";
}

// Quitting with the edit mode open takes the modes down while the bars still stand: nothing is
// made again on the way out, so nothing is missing.
TEST_F(PlayerPaths, QuittingInEditModeReportsNothingMissing)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(play("force-garden-mode edit\nadvance 1\n"));
    ConsoleCapture console;
    endSession();
    for (const auto& line : console.lines())
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

// A purchase after an edit of the garden is drawn and listed at once, whichever edit came first.
TEST_F(PlayerPaths, APurchaseAfterAMoveAFlipOrASaleShowsTheBuilding)
{
    struct Case {
        const char* edit;
        const char* script;
        const char* cell;
        int x, z;
    };
    const Case cases[] = {
        { "move", "force-garden-mode edit\ngarden-tap 4 5\ngarden-drag 4 5 9 0\ngarden-press placement.acceptButton\n",
            "7 7", 7, 7 },
        { "flip",
            "force-garden-mode edit\ngarden-tap 2 2\ngarden-press edit.flipButton\ngarden-press "
            "placement.acceptButton\n",
            "8 4", 8, 4 },
        // The lantern's popover would stand under the quest's tap-me banner: the finger first
        // moves the garden to the right.
        { "sell",
            "drag 600,600 760,600\nadvance 0.5\nforce-garden-mode edit\ngarden-tap 1 5\ngarden-press "
            "edit.sellButton\nadvance 1\ngarden-press sell.sellButton\n",
            "7 2", 7, 2 },
    };
    ASSERT_NO_FATAL_FAILURE(launch());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        ASSERT_NO_FATAL_FAILURE(play(std::string(c.script) + "advance 1\ngarden-press bar.homeButton\nadvance 1\n"));
        ASSERT_NO_FATAL_FAILURE(buyOnto(kPottedBonsai, c.cell));
        EXPECT_TRUE(shownAt(kPottedBonsai, c.x, c.z));
        ASSERT_NO_FATAL_FAILURE(play("garden-press bar.homeButton\nadvance 1\n"));
    }
}

// A write whose answer was lost on the way (the server may have kept it) ends with the garden the
// server keeps: the purchase's building and the moved building's new cell, read from the server.
TEST_F(PlayerPaths, AWriteOfUnknownOutcomeShowsWhatTheServerKept)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(play("server fault {\"kind\":\"truncate\",\"command\":\"shop.buyItems\",\"times\":1}\n"));
    ASSERT_NO_FATAL_FAILURE(dragPreview(kStoneBench, "7 7"));
    ASSERT_NO_FATAL_FAILURE(play("garden-press placement.acceptButton\nadvance 10\n"));
    EXPECT_TRUE(shownAt(kStoneBench, 7, 7)) << "bought on the server";

    if (auto* notice
        = dynamic_cast<GenericPopUp*>(ViewManager::sharedInstance()->isPopupVisible(GenericPopUp::kClassName)))
        notice->cancelButtonClicked(nullptr);
    ASSERT_NO_FATAL_FAILURE(
        play("advance 1\n"
             "server fault {\"kind\":\"truncate\",\"command\":\"museum.decorate\",\"times\":1}\n"
             "force-garden-mode edit\ngarden-tap 4 5\ngarden-drag 4 5 9 0\ngarden-press placement.acceptButton\n"
             "advance 10\n"));
    EXPECT_TRUE(shownAt(kPottedBonsai, 9, 0)) << "moved on the server";
}

// Records the server sends without their class read as the records expected: the game rules, a
// mission's scene.
TEST_F(PlayerPaths, UntypedRecordsReadAsTheExpectedClass)
{
    Json bootstrap = demoReply("bootstrap.load");
    ASSERT_FALSE(bootstrap.is_discarded());
    dropClassNames(bootstrap["dataVO"]["game_rules"]);
    ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    Json stories = demoReply("stories.get_stories");
    ASSERT_FALSE(stories.is_discarded());
    for (Json& story : stories["dataVO"]["stories"])
        for (Json& mission : story["missions"])
            dropClassNames(mission["scene"]);
    ASSERT_TRUE(server().writeReply("stories.get_stories", stories.dump()).ok());
    ASSERT_NO_FATAL_FAILURE(launch());

    auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->gameRules, nullptr) << "the rules arrived as a plain dictionary";
    auto mission = HOGModel::shared()->getMissionVO(1001);
    ASSERT_NE(mission, nullptr);
    auto scene = mission->sceneRecord();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name.value_or(""), "scene_tea_house");
}

// A stories reply without its record stops the start-up with the loading failure.
TEST_F(PlayerPaths, AStoriesReplyWithoutItsRecordFailsTheLoad)
{
    Json stories = demoReply("stories.get_stories");
    ASSERT_FALSE(stories.is_discarded());
    stories.erase("dataVO");
    ASSERT_TRUE(server().writeReply("stories.get_stories", stories.dump()).ok());
    EXPECT_FALSE(session().runToReady(30));
    auto* popup = dynamic_cast<GenericPopUp*>(ViewManager::sharedInstance()->isPopupVisible(GenericPopUp::kClassName));
    ASSERT_NE(popup, nullptr) << "the loading-failed popup";
    EXPECT_NE(popup->fatalCause(), std::nullopt);
}

// A drag that comes down on a one-cell preview carries it, however far the finger has moved when
// the drag is recognised.
TEST_F(PlayerPaths, ADragGrabsTheBuildingWhereTheFingerCameDown)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    for (const char* to : { "0 3", "9 1", "8 0" }) {
        SCOPED_TRACE(to);
        const std::string cell(to);
        ASSERT_NO_FATAL_FAILURE(dragPreview(kPottedBonsai, cell));
        EXPECT_EQ(previewCell(), cell);
        ASSERT_NO_FATAL_FAILURE(play("garden-press placement.cancelButton\ngarden-press bar.homeButton\nadvance 1\n"));
    }
}

// A player saved in the middle of the tutorial, which the game cannot pick up, plays the garden:
// it pans and its buildings move.
// A stored stage below the tutorial's own (5) starts the tutorial from its first step rather
// than leaving the garden in a tutorial mode nothing could end.
TEST_F(PlayerPaths, APlayerWithAStageBelowTheTutorialsStartsItFromTheFirstStep)
{
    Json bootstrap = demoReply("bootstrap.load");
    ASSERT_FALSE(bootstrap.is_discarded());
    bootstrap["dataVO"]["user"]["tutorial_stage"] = "5";
    ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(UserModel::shared()->tutorialStage(), 5);
    EXPECT_TRUE(GameViewController::sharedInstance()->isTutorialMode());
    ASSERT_NE(TutorialManager::existingInstance(), nullptr);
    EXPECT_EQ(TutorialManager::existingInstance()->currentTutorialStep(), 0);
    // The script goes on from there: the welcome's close shows the guide's first bubble.
    play("force-tutorial-post 0 1\ntutorial-wait 1 within 2\nexpect view id:tutorialBubble\n");
}

// A scene tile tapped without energy opens the energy offers with the demo's four packs and the
// store opens on its tab; the popups the game does not have yet open a message box with their
// own texts (the session's edition reads the traditional ones), each asked for by name.
TEST_F(PlayerPaths, PopupsNotBuiltYetOpenAMessageWithTheirTexts)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    auto views = ViewManager::sharedInstance();
    UserModel::shared()->setEnergy(0);
    ASSERT_NO_FATAL_FAILURE(play("select-panel 101\nadvance 1\ntap id:tilePlay-1001\nadvance 0.5\n"));
    auto* energy = dynamic_cast<NotEnoughEnergyPopUp*>(views->isPopupVisible("NotEnoughEnergyPopUp"));
    ASSERT_NE(energy, nullptr);
    for (const auto& tile : energy->tiles)
        EXPECT_NE(tile, nullptr);
    EXPECT_EQ(energy->m_title->text(), "補充體力");
    energy->closeButtonPressed();
    EXPECT_EQ(views->isPopupVisible("NotEnoughEnergyPopUp"), nullptr);
    auto store = std::dynamic_pointer_cast<MonetizationView>(
        views->showPopup("MonetizationView", nullptr, Value::dictionary({ { "type", 4 } })));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->currentCategory, MonetizationView::kExchangeTab);
    store->buttonDoneTapped();

    // The crystal popups are the game's own now, with the edition's texts.
    auto crystals
        = std::dynamic_pointer_cast<NeedMoreCrystalPopup>(views->showPopup("NeedMoreCrystalPopup", nullptr, Value()));
    ASSERT_NE(crystals, nullptr);
    auto* crystalsTitle = dynamic_cast<Label*>(crystals->view()->viewWithTag(NeedMoreCrystalPopup::kFirstLabelTag));
    ASSERT_NE(crystalsTitle, nullptr);
    EXPECT_EQ(crystalsTitle->text(), "購買時光水晶");
    crystals->btnClosePressed();
    auto locked = std::dynamic_pointer_cast<TimeCrystalLockedScenePopup>(
        views->showPopup("TimeCrystalLockedScenePopup", nullptr, Value()));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->lblDescription1Text->text(), "完成任務即可解鎖這個場景。");
    locked->closeButtonPressed();
    // The settings menu's help is the help page of the content server, in this edition's form.
    auto help = std::dynamic_pointer_cast<HelpView>(views->showPopup("HelpView", nullptr, Value()));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->pTitle->text(), "遊戲幫助");
    EXPECT_EQ(help->pWebView->currentURL(),
        NetController::instance()->getCDNBaseURL() + "/static/helpview/HelpIndex_taiwan.html");
    help->backButtonTouched();
    EXPECT_EQ(views->isPopupVisible("HelpView"), nullptr);
}

} // namespace
} // namespace tessaly::test
