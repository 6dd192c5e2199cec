// The hooks the garden, the scene coordinator and the result panel reach through the links of the
// composition root, each seen working in the whole client against the local server.
#include "app/GameViewController.h"
#include "app/links/GamePlacementHost.h"
#include "foundation/StringUtils.h"
#include "garden/world/BuildingGamePlayController.h"
#include "garden/world/ConfirmingModeManager.h"
#include "garden/world/TapToFinish.h"
#include "hog/play/ChallengePopUp.h"
#include "hog/play/FinalScorePanelController.h"
#include "hog/play/MissionScoreVO.h"
#include "hog/play/NewScenePopUp.h"
#include "hog/scene/HOGManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/BuildingController.h"
#include "server/NetController/NetController.h"
#include "server/ProgramRegion.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/ModelManager.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"
#include "shell/effects/AwardEffect.h"
#include "social/FriendModel.h"
#include "social/InviteTileManager.h"
#include "social/network/KIV.h"
#include "social/network/KIVFacebookProvider.h"
#include "social/network/KIVProviderRegistry.h"
#include "social/network/KIVUser.h"
#include "support/GameSession.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kPavilion = "1201"; // 1000 silver, 25 experience, 10 reputation, 60 s to build
constexpr const char* kBench = "1008"; // 1 reputation, built at once

// From the garden's create mode: one building's preview, once drawn, dragged to a free cell,
// bought; the answer has come back.
std::string buy(const char* did, const char* cell = "7 7")
{
    return std::string("force-garden-mode create ") + did + "\nadvance 1\ngarden-drag preview " + cell
        + "\ngarden-press placement.acceptButton\nwait notification activateIsoLayer\n";
}

class WiredHooks : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }

    void launch()
    {
        ASSERT_TRUE(session().runToReady());
        m_readySeq = lastSeq();
        play("advance 2\n");
    }

    std::uint64_t lastSeq()
    {
        auto log = server().requestLog();
        return log && !log->empty() ? log->back().value("seq", std::uint64_t { 0 }) : 0;
    }

    // How often the command went out since the game was ready.
    std::size_t sentSinceReady(const char* command)
    {
        auto requests = server().requestsFor(command);
        if (!requests)
            return 0;
        return std::count_if(requests->begin(), requests->end(),
            [&](const Json& entry) { return entry.value("seq", std::uint64_t { 0 }) > m_readySeq; });
    }

    // The construction controller of the newest building of `did`.
    static std::shared_ptr<BuildingGamePlayController> newest(const std::string& did)
    {
        std::shared_ptr<BuildingGamePlayController> found;
        World* world = GameViewController::sharedInstance()->collaborators().world;
        if (!world)
            return found;
        for (const auto& building : world->buildingControllers()) {
            auto play = std::dynamic_pointer_cast<BuildingGamePlayController>(building->gamePlayController());
            auto record = play ? play->record() : nullptr;
            if (record && stringValueOf(record->did) == did && (!found || record->mdid > found->record()->mdid))
                found = play;
        }
        return found;
    }

    static bool tapShown(const BuildingGamePlayController& play)
    {
        TapToFinish* tap = play.tapToFinishPopup();
        return tap && tap->isViewLoaded() && tap->view()->superview();
    }

    std::uint64_t m_readySeq = 0;
};

// With the rules' "normal" offer, a purchase whose construction would bring the reputation a locked
// scene needs offers to finish the constructions and unlock it. The server counts a building's
// reputation once it is built (a bench at once, the rest when their construction ends); the offer
// adds what is still under construction: the bench (30 + 1) falls short of the scene at 40, the
// pavilion (31 + 10 under construction) reaches it.
TEST_F(WiredHooks, APurchaseThatWouldReachASceneOffersToFinishTheConstructions)
{
    std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
    Json bootstrap = Json::parse(in, nullptr, false);
    ASSERT_FALSE(bootstrap.is_discarded());
    bootstrap["dataVO"]["game_rules"]["instant_finish_popup_mode"] = "normal";
    ASSERT_TRUE(server().writeReply("bootstrap.load", bootstrap.dump()).ok());
    ASSERT_NO_FATAL_FAILURE(launch());
    auto views = ViewManager::sharedInstance();

    ASSERT_NO_FATAL_FAILURE(play(buy(kBench, "8 1") + "garden-press placement.cancelButton\nadvance 0.5\n"));
    EXPECT_EQ(views->getPopupIfOpen(NewScenePopUp::kClassName), nullptr);

    ASSERT_NO_FATAL_FAILURE(play(buy(kPavilion) + "advance 0.5\n"));
    auto offer = std::dynamic_pointer_cast<NewScenePopUp>(views->getPopupIfOpen(NewScenePopUp::kClassName));
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->isNewSceneUnlocked) << "the unlocked form, not the offer";
    ASSERT_EQ(offer->newMissionsOpened.size(), 1u);
    EXPECT_EQ(offer->newMissionsOpened[0]->mid, "1003");
    EXPECT_FALSE(offer->unlockSceneButton->isHidden());
    EXPECT_EQ(HOGManager::sharedInstance()->sceneUnlockPopupShown(), std::vector<std::string> { "1003" });
}

// The friends' best scores of the scene are the neighbours of the start-up's friends reply: their
// rows show with their gardens' names, a challenge opens on a friend's row, and no neighbour
// refresh is asked for.
TEST_F(WiredHooks, AFriendsBestScoreShowsOnTheFinalScorePanelAndCanBeChallenged)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(play(
        "play-scene 1001\ndialogue close within 20\nscene-wait playing within 10\nadvance 1.5\ntap-listed all every 1\n"
        "advance 3\nexpect view id:FinalScorePanel\nadvance 3\n"));
    auto panel = std::dynamic_pointer_cast<FinalScorePanelController>(
        ViewManager::sharedInstance()->getPopupIfOpen(FinalScorePanelController::kClassName));
    ASSERT_NE(panel, nullptr);
    std::vector<std::int32_t> uids;
    for (const auto& row : panel->topScoreList)
        uids.push_back(row->uid);
    // The player's quick play first, then 30500 and 21000 from the friends' scores reply.
    EXPECT_EQ(uids, (std::vector<std::int32_t> { 10001, 10003, 10002 }));
    EXPECT_EQ(sentSinceReady("friends.getAllFriends"), 0u);

    auto cell = panel->cellForRowAtIndexPath(*panel->_table, IndexPath::forRow(1));
    ASSERT_NE(cell, nullptr);
    auto* name = dynamic_cast<Label*>(cell->viewWithTag(FinalScorePanelController::kName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "荷塘月色");
    auto* vs
        = dynamic_cast<Button*>(cell->viewWithAccessibilityIdentifier(FinalScorePanelController::kChallengeButtonId));
    ASSERT_NE(vs, nullptr);
    ASSERT_FALSE(vs->isHidden());
    vs->sendActionsForControlEvents(ControlEventTouchUpInside);
    auto challenge = std::dynamic_pointer_cast<ChallengePopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(ChallengePopUp::kClassName));
    ASSERT_NE(challenge, nullptr);
    EXPECT_EQ(challenge->uid, 10003);
    EXPECT_NE(challenge->messageText->text().find("荷塘月色"), std::string::npos);
    challenge->challengeButtonClicked();
    EXPECT_FALSE(vs->isEnabled());
    EXPECT_EQ(FriendModel::sharedInstance()->challengedMissions(10003), std::vector<std::string> { "1001" });
}

// The composition root puts the social network facade behind the result panels and the garden.
// With provider 1 logged in, the final score panel's post and the wonder share reach its first
// board, the share uploading the garden's picture first; logged out, the share opens the social
// popup's login tab.
TEST_F(WiredHooks, TheWallPostsReachTheSocialNetworkFacade)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ProgramRegion::setLanguageFolder("zh_tw/");
    ASSERT_NO_FATAL_FAILURE(play(
        "social-provider 1 in board wall\nplay-scene 1001\ndialogue close within 20\nscene-wait playing within 10\n"
        "advance 1.5\ntap-listed all every 1\nadvance 3\nexpect view id:FinalScorePanel\n"
        "advance 3\n"));
    auto panel = std::dynamic_pointer_cast<FinalScorePanelController>(
        ViewManager::sharedInstance()->getPopupIfOpen(FinalScorePanelController::kClassName));
    ASSERT_NE(panel, nullptr);
    const std::string body = panel->getPostInfo().linkBody;
    panel->viralTellFriendsButtonPressed();
    ASSERT_NO_FATAL_FAILURE(play("expect state social.1.calls.0.operation postToBoardWithPostInfo\n"
                                 "expect state social.1.calls.0.board wall\nadvance 3\n"));
    EXPECT_EQ(session().context().state("social")["social"]["1"]["calls"].at(0)["linkBody"].asString(), body);

    auto game = ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
    game->gameRules->isFBLevelPhotoUploadAllowed = true;
    auto modes = std::dynamic_pointer_cast<ConfirmingModeManager>(ModeManager::sharedInstance());
    ASSERT_NE(modes, nullptr);
    modes->onButtonClick(ConfirmingModeManager::kButtonShare);
    ASSERT_NO_FATAL_FAILURE(play("expect state social.1.calls.1.operation uploadImage\n"
                                 "expect state social.1.calls.2.operation postToBoardWithPostInfo\n"
                                 "expect state social.1.calls.2.board wall\nsocial-provider 1 out\n"));
    modes->onButtonClick(ConfirmingModeManager::kButtonShare);
    EXPECT_EQ(session().context().state("social")["social"]["1"]["calls"].size(), 3u);
    EXPECT_TRUE(ViewManager::sharedInstance()->socialPopUpVisible());
    KIV::install(nullptr);
}

// The game's facade makes the Facebook provider for bit 1; making it starts no login and asks
// the network nothing.
TEST_F(WiredHooks, TheFacadeMakesTheFacebookProvider)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    auto made = KIV::sharedInstance().providerRegistry().create(KIV::kFacebook);
    auto facebook = std::dynamic_pointer_cast<KIVFacebookProvider>(made);
    ASSERT_NE(facebook, nullptr);
    EXPECT_EQ(KIVFacebookProvider::sharedInstance(), facebook.get());
    EXPECT_FALSE(facebook->isLoggedIn());
    EXPECT_TRUE(facebook->requests().empty());
}

// The game's Facebook client speaks to the local server's stand-in named by the environment, and
// the login comes back through the application's URL route to the provider.
TEST_F(WiredHooks, AFacebookLoginGoesThroughTheLocalStandInAndTheURLRoute)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    const std::string appId = NetController::instance()->getFacebookAppId();
    ASSERT_FALSE(appId.empty());
    auto facebook = std::dynamic_pointer_cast<KIVFacebookProvider>(
        KIV::sharedInstance().providerRegistry().create(KIV::kFacebook));
    ASSERT_NE(facebook, nullptr);
    facebook->loginWithSettings(Value::dictionary({ { "appID", Value(appId) } }), "login");
    ASSERT_TRUE(tickUntil([&] { return facebook->currentUser() && facebook->friendsCache.size() == 6; }, 20));
    EXPECT_TRUE(facebook->isLoggedIn());
    EXPECT_EQ(facebook->currentUser()->userID, "100001");
    auto log = server().requestLog();
    ASSERT_TRUE(log.ok());
    EXPECT_TRUE(std::any_of(
        log->begin(), log->end(), [](const Json& entry) { return entry.value("facebook", "") == "authorize"; }));
}

// A construction that comes due while the building drawer covers the garden shows its
// tap-to-finish only once the drawer has closed.
TEST_F(WiredHooks, TheTapToFinishWaitsWhileTheBuildingDrawerIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(play("server clock 1300000000\n" + buy(kPavilion)
        + "garden-press placement.cancelButton\nadvance 1\ndrawer-open 1\nadvance 70\n"));
    ASSERT_TRUE(HOGManager::sharedInstance()->isBuildingDrawerVisible());
    auto pavilion = newest(kPavilion);
    ASSERT_NE(pavilion, nullptr);
    EXPECT_EQ(pavilion->activeState(), 0);
    EXPECT_GT(pavilion->tickCount(), 60);
    EXPECT_FALSE(tapShown(*pavilion));

    ASSERT_NO_FATAL_FAILURE(play("drawer-close\nconstruction-wait 1201 within 3\n"));
    EXPECT_TRUE(tapShown(*pavilion));
}

// A purchase floats its price and its experience over the garden on the next frame.
TEST_F(WiredHooks, APurchasePlaysItsPriceAndExperienceAwardEffects)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(play(buy(kPavilion) + "advance 0.1\n"));
    std::vector<std::string> shown;
    for (const auto& view : ViewManager::sharedInstance()->queuedPopupLayer()->subviews())
        if (auto effect = std::dynamic_pointer_cast<AwardEffect>(view))
            shown.push_back(effect->topString);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string> { "+25", "-1000" }));
}

// The wonder post's picture is addressed by the world's stream manager: on the content server.
TEST_F(WiredHooks, ThePlacementsPictureAddressesComeFromTheStreamManager)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    GamePlacementHost placement;
    const std::string key = "Buildings/wonder_great_wall/thumb.png";
    const std::string url = placement.decideWhichUrl(key);
    EXPECT_EQ(url.rfind(server().baseUrl() + "/", 0), 0u) << url;
    EXPECT_TRUE(url.size() > key.size() && url.substr(url.size() - key.size()) == key) << url;
}

// The composition joins the mission model's scene prefetch to the scene archive manager (a
// minute after the ready garden the next scenes' archives are fetched), the generic popup to the
// tutorial's step, and the invite tile to the garden's mode and drawer.
TEST_F(WiredHooks, TheCompositionJoinsThePrefetchTheTutorialStepAndTheInviteTile)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NE(GameServices::current().scenes, nullptr);
    const auto& popupHooks = ViewManager::sharedInstance()->hooks();
    ASSERT_TRUE(popupHooks.tutorialStep);
    EXPECT_EQ(popupHooks.tutorialStep(), std::nullopt) << "the demo player is past the tutorial";
    const auto& tileHooks = InviteTileManager::sharedInstance()->hooks();
    ASSERT_TRUE(
        tileHooks.now && tileHooks.isTutorialMode && tileHooks.currentMode && tileHooks.isBuildingDrawerVisible);
    EXPECT_EQ(tileHooks.currentMode(), InviteTileManager::kNormalMode);
    EXPECT_FALSE(tileHooks.isBuildingDrawerVisible());
    play("force-garden-mode edit\nadvance 1\n");
    EXPECT_NE(tileHooks.currentMode(), InviteTileManager::kNormalMode) << "the tile reads the garden's own mode";
    auto archives = [&] {
        auto log = server().requestLog();
        std::size_t count = 0;
        if (log)
            for (const auto& entry : *log)
                count += entry.value("path", std::string()).ends_with(".zip") ? 1 : 0;
        return count;
    };
    const std::size_t before = archives();
    play("advance 61\nadvance 5\n");
    EXPECT_GT(archives(), before) << "the prefetch fetched a scene archive";
}

} // namespace
} // namespace tessaly::test
