/*
 * Drives the scene play coordinator through whole plays with the server replaced by held actions:
 * a test starts a play, then answers or fails each request by hand, in the order it chooses. What
 * comes out is read from recordings, such as the modes made, the sounds, the pop-ups and the view
 * mode. Simulated time moves only when a test advances it, so fades and other delayed calls are
 * checked on both sides of their end. Recordings and singletons outlive a loop's cycle, so tests
 * that run several plays clear or rebuild them before the next start, or count on from what is
 * there.
 */
#include "ScenePlayFixture.h"

#include "audio/AudioManager.h"
#include "foundation/UserDefaults.h"
#include "hog/play/HogLoadingAnimationController.h"
#include "server/player/UserModel.h"

#include <algorithm>

namespace tessaly::test {
namespace {

class HOGManagerTests : public ScenePlayFixture { };

TEST_F(HOGManagerTests, SelectPanelPostsInOrderRemovesTheGardenOverlayAndStepsTheTutorial)
{
    // The tutorial flag has to be set before the panel starts, because the fourth expected
    // notification is the tutorial step.
    tutorial = true;
    auto overlay = std::make_shared<View>(Rect {});
    overlay->setTag(HOGManager::kGardenOverlayTag);
    m_views->isoLayer()->addSubview(overlay);
    std::vector<std::string> posts;
    // Records each post as its name, with the described userInfo appended after a space when there
    // is one, so one string comparison covers both name and payload.
    NotificationCenter::defaultCenter().setPostHook([&](const Notification& n) {
        posts.push_back(n.name + (n.userInfo.isNull() ? "" : " " + n.userInfo.describe()));
    });
    manager()->startSelectPanel(std::nullopt);
    // The hook refers to the local list, so it is taken off as soon as the call under test is
    // over.
    NotificationCenter::defaultCenter().setPostHook({});
    const std::vector<std::string> expected = { "inactivateIsoLayer", "resetModes", "activateIsoLayer",
        "TutorialStepNotification " + Value::dictionary({ { "TutorialStep", 6 }, { "StepMode", 0 } }).describe() };
    std::vector<std::string> ours;
    // Other notifications may be posted in between and are filtered out. The four expected ones
    // must still come in this order and once each, since a repeated post would be copied twice and
    // break the equality.
    std::copy_if(posts.begin(), posts.end(), std::back_inserter(ours), [&](const std::string& p) {
        return std::any_of(expected.begin(), expected.end(), [&](const std::string& e) { return p == e; });
    });
    EXPECT_EQ(ours, expected);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), HOGManager::kSelectSound);
    // The local pointer keeps the overlay alive after its removal, so its superview can still be
    // asked for.
    EXPECT_EQ(overlay->superview(), nullptr);
}

// The three buttons are told apart by two counters. Close raises the closed count and plays
// nothing, the main button plays the select sound once, and the left button changes neither.
TEST_F(HOGManagerTests, OfferExpiredCloseOnlyClosesAndCancelReopensTheSelection)
{
    auto popup = std::make_shared<GenericPopUp>();
    int closed = 0;
    auto token = NotificationCenter::defaultCenter().observe(
        BasePanel::kPopupClosed, nullptr, [&](const Notification&) { ++closed; });
    manager()->onButtonClick(nullptr, GenericPopUpDelegate::kCloseButtonId, *popup);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(sounds.empty());
    manager()->onButtonClick(nullptr, GenericPopUpDelegate::kMainButtonId, *popup);
    // Counts afresh at each call, so the same lambda serves before and after the last click.
    auto selects = [&] { return std::count(sounds.begin(), sounds.end(), HOGManager::kSelectSound); };
    EXPECT_EQ(selects(), 1);
    manager()->onButtonClick(nullptr, GenericPopUpDelegate::kLeftButtonId, *popup);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(selects(), 1);
}

// Every order of data, art and texts, with the acknowledgement anywhere after the data.
std::vector<std::vector<std::string>> arrivalOrders()
{
    std::vector<std::vector<std::string>> orders;
    // Must start in sorted order: next_permutation returns false after the largest arrangement, so
    // a later start would skip some of the six.
    std::vector<std::string> parts = { "art", "data", "texts" };
    do {
        // The bound includes size() so that the acknowledgement can also come last. Six
        // permutations with four places each give 24 orders, of which the half with the
        // acknowledgement after the data, 12, are kept.
        for (std::size_t at = 0; at <= parts.size(); ++at) {
            auto order = parts;
            order.insert(order.begin() + std::ptrdiff_t(at), "ack");
            const auto ack = std::find(order.begin(), order.end(), "ack");
            const auto data = std::find(order.begin(), order.end(), "data");
            // Both iterators point into the same vector, so comparing them compares positions. For
            // art, data, texts, the places 0 and 1 are rejected and 2 and 3 are kept.
            if (ack > data)
                orders.push_back(order);
        }
    } while (std::next_permutation(parts.begin(), parts.end()));
    return orders;
}

TEST_F(HOGManagerTests, AnyArrivalOrderStartsPlayOnceAndAsksTheAcknowledgementOnlyAfterTheData)
{
    for (const auto& order : arrivalOrders()) {
        SCOPED_TRACE(::testing::PrintToString(order));
        // All orders run on the same manager, so the recordings of the previous play are emptied
        // before the next start.
        HeldAction::started().clear();
        modes.clear();
        manager()->startHOGScene(sceneRequest());
        // The exact list also proves that the start acknowledgement has not been asked for yet.
        // That is why the orders never place it before the data.
        EXPECT_EQ(startedNames(), (std::vector<std::string> { "HOGLoadSceneDataAction", "HOGLoadSceneAssetAction" }));
        EXPECT_EQ(textsAskedFor.back(), "fx_scene");
        for (const auto& part : order) {
            // Checked ahead of each part, including the fourth, so a mode made after only three
            // parts fails here.
            EXPECT_TRUE(modes.empty());
            deliver(part);
        }
        // An assertion rather than an expectation, because the lines below index the first mode.
        ASSERT_EQ(modes.size(), 1u);
        EXPECT_EQ(manager()->countFlag, HOGManager::kAllParts);
        EXPECT_EQ(modes[0]->calls, (std::vector<std::string> { "initializeView", "updateBottomHud" }));
        EXPECT_EQ(modes[0]->mdid, "0");
        EXPECT_EQ(modes[0]->mid, 9001);
        EXPECT_EQ(modes[0]->sid, 901);
        const auto names = startedNames();
        // The friends' scores are asked for once per play, whichever part came last.
        EXPECT_EQ(std::count(names.begin(), names.end(), "GetMissionScoreAction"), 1);
        // The start acknowledgement's arguments.
        for (const auto& action : HeldAction::started()) {
            if (action->name == "HOGStartSceneAction") {
                EXPECT_EQ(action->actionParameter().describe(),
                    Value::dictionary({ { "scene_id", "901" }, { "mission_id", "9001" } }).describe());
            }
        }
        // Runs the fade of the loading screen to its end, so the next order does not start under
        // the previous screen.
        advance(3);
        EXPECT_EQ(manager()->hogLoadingAnimationController(), nullptr);
    }
}

TEST_F(HOGManagerTests, TheRecordCarriesTheModeAndThePlayersUserId)
{
    // Set before the start, because the record request takes the user id when it is made.
    UserModel::shared()->setUserId(std::string("10001"));
    manager()->startHOGScene(sceneRequest());
    const Value& parameters = held("HOGLoadSceneDataAction")->actionParameter();
    // The mode travels as text, like the two ids in the start acknowledgement.
    EXPECT_EQ(parameters["gamePlayMode"].asString(), "1");
    EXPECT_EQ(parameters["userId"].asString(), "10001");
    EXPECT_EQ(parameters["sceneName"].asString(), "fx_scene");
}

TEST_F(HOGManagerTests, WithAnIntroTheDialogueComesFirstAndTheAcknowledgementAfterIt)
{
    // Captured by reference below: marking the intro as shown empties it, so a later question for
    // the intro gets a null value and the play can go on.
    Value intro = Value::dictionary({ { "quest", "intro" } });
    auto c = collaborators();
    int conversations = 0;
    std::function<void(int)> closeDialogue;
    c.introFor = [&](int) { return intro; };
    c.isIntroLoaded = [](const Value&) { return true; };
    c.markIntroShown = [&](const Value&) { intro = Value(); };
    // Keeps the closing callback instead of calling it, which lets the test choose when the
    // dialogue ends and with which type.
    c.showIntroConversation = [&](const Value&, std::function<void(int)> closed) {
        ++conversations;
        closeDialogue = std::move(closed);
    };
    manager()->setCollaborators(c);
    manager()->startHOGScene(sceneRequest());
    // With an intro on offer the count already stands at 1 after the start. The three parts then
    // bring it to 4 without an acknowledgement having been requested.
    EXPECT_EQ(manager()->countFlag, 1);
    for (const char* part : { "data", "art", "texts" })
        deliver(part);
    EXPECT_EQ(manager()->countFlag, 4);
    EXPECT_EQ(conversations, 1);
    EXPECT_TRUE(modes.empty());
    EXPECT_EQ(held("HOGStartSceneAction"), nullptr);
    // Time alone must not move the play on while the dialogue is open.
    advance(2);
    closeDialogue(1); // other dialogue types do nothing
    EXPECT_EQ(held("HOGStartSceneAction"), nullptr);
    // Type 0 is the one that resumes the start: the loading screen is up and the acknowledgement
    // is now requested.
    closeDialogue(0);
    EXPECT_NE(manager()->hogLoadingAnimationController(), nullptr);
    deliver("ack");
    // The count is 4 again, not 5, after the acknowledgement, and only now does the mode exist.
    EXPECT_EQ(manager()->countFlag, 4);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_NE(held("GetMissionScoreAction"), nullptr);
}

TEST_F(HOGManagerTests, AnIntroNoLongerOfferedAtTheEndStartsPlayDirectly)
{
    // Read anew at each question for the intro, so flipping it between two parts withdraws the
    // intro in the middle of the loading.
    bool offered = true;
    auto c = collaborators();
    c.introFor = [&](int) { return offered ? Value("intro") : Value(); };
    manager()->setCollaborators(c);
    manager()->startHOGScene(sceneRequest());
    for (const char* part : { "data", "art" })
        deliver(part);
    // The intro was there at the start, so no acknowledgement was among the parts waited for. The
    // last part therefore starts play at once, with the acknowledgement requested beside it.
    offered = false;
    deliver("texts");
    ASSERT_EQ(modes.size(), 1u);
    ASSERT_NE(held("HOGStartSceneAction"), nullptr);
    // The late reply must not start the play a second time.
    deliver("ack");
    EXPECT_EQ(modes.size(), 1u);
}

TEST_F(HOGManagerTests, BlitzUsesTheNeighbourMutesTheMusicAndAsksNoFriendsScores)
{
    // Music is switched on first, so that the blitz has something to mute.
    UserDefaults::standardUserDefaults()->setBool(true, std::string(AudioManager::kMusicOnKey));
    manager()->startHOGBlitzScene(sceneRequest());
    // The record is asked for with the neighbour's id in place of the player's own, and with mode
    // 5 instead of 1.
    EXPECT_EQ(held("HOGLoadSceneDataAction")->actionParameter()["userId"].asString(), "20077");
    EXPECT_EQ(held("HOGLoadSceneDataAction")->actionParameter()["gamePlayMode"].asString(), "5");
    // Drops what the start itself recorded, so the list below holds only the changes made while
    // the parts arrive.
    music.clear();
    for (const char* part : { "data", "art", "texts", "ack" })
        deliver(part, SceneItemsVO::kModeBlitz);
    EXPECT_EQ(music, std::vector<std::string> { "muted" });
    EXPECT_EQ(held("GetMissionScoreAction"), nullptr);
    manager()->saveSceneProgress();
    ASSERT_NE(held("SceneProgressBlitzAction"), nullptr);
    // An empty dataVO is enough for the completion path: the marks are hidden and the mode is told
    // to show the end of the scene.
    held("SceneProgressBlitzAction")->success(Value::dictionary({ { "dataVO", Value::dictionary() } }));
    EXPECT_EQ(blitzMarksHidden, 1);
    EXPECT_EQ(modes[0]->calls.back(), "showSceneComplete");
}

TEST_F(HOGManagerTests, ModesPickTheSceneTypeTheZoomAndTheItemList)
{
    // One row per mode, holding the input first and then the results expected of it. Mode 3 is
    // left to the test for modes that cannot be played.
    struct Case {
        int mode;
        int sceneType;
        bool zoomed;
        bool itemListHidden;
        bool modeMade;
    };
    for (const Case& c : { Case { 1, 100, true, false, true }, Case { 2, 200, false, false, true },
             Case { 4, 100, true, true, true }, Case { 5, 100, true, false, true } }) {
        SCOPED_TRACE(c.mode);
        // Gives each mode a new manager, scene and bar. The collaborators belong to the old
        // manager, so they are set again afterwards.
        resetSingletons();
        ProgramSettings::setIsPadDevice(false);
        manager()->setCollaborators(collaborators());
        modes.clear();
        playToStart(c.mode);
        advance(3);
        auto scene = UIHOGScene::sharedInstance();
        EXPECT_EQ(scene->type, c.sceneType);
        ASSERT_NE(scene->zoomView(), nullptr);
        // Scene type 100 is enlarged to 1.3 and type 200 stays at 1.0, here with the device set to
        // phone.
        EXPECT_DOUBLE_EQ(scene->zoomView()->zoomScale(), c.zoomed ? 1.3 : 1.0);
        EXPECT_EQ(!modes.empty(), c.modeMade);
        EXPECT_EQ(manager()->gameModeInstance() != nullptr, c.modeMade);
        // Tag 1 is the item panel of the bottom bar, the same view the bar test finds under that
        // tag.
        View* itemList = HogBottomHudController::getInstance()->view->viewWithTag(1);
        ASSERT_NE(itemList, nullptr);
        if (c.modeMade) {
            EXPECT_EQ(itemList->isHidden(), c.itemListHidden);
        }
        // Mode 4 hides the item list and has the hidden objects filled in as its last call.
        if (c.mode == 4) {
            EXPECT_EQ(modes[0]->calls.back(), "populateHiddenObjects");
        }
    }
}

// While the loading screen fades from over the new scene, taps there are no misses of the new
// round: the iPad's two quick misses (a double tap's later taps on the replay that started the
// play, landing on a scene that loaded between them) would open "take it easy" over it. Once the
// screen has faded, a miss counts.
TEST_F(HOGManagerTests, TheSceneTakesTapsOnlyOnceTheLoadingScreenHasFaded)
{
    playToStart();
    ASSERT_EQ(modes.size(), 1u);
    auto scene = UIHOGScene::sharedInstance();
    const Point empty { 900, 700 }; // inside the play rectangle, under no clip
    scene->handleSceneTouch(empty);
    // The two taps are 0.08 seconds apart, both while the loading screen is still fading.
    advance(0.08);
    scene->handleSceneTouch(empty);
    EXPECT_EQ(scene->missCount(), 0);
    EXPECT_EQ(m_views->getPopupIfOpen(TakeItEasyPopup::kClassName), nullptr);
    // Added to the 0.08 seconds already passed, this puts the clock beyond the end of the fade.
    advance(HOGManager::kFadeSeconds);
    EXPECT_EQ(manager()->hogLoadingAnimationController(), nullptr);
    // The same point now counts as a miss, which shows that the earlier zero came from the fade
    // and not from the place tapped.
    scene->handleSceneTouch(empty);
    EXPECT_EQ(scene->missCount(), 1);
}

TEST_F(HOGManagerTests, AModeNoPlayModeExistsForEndsThePlayWithTheSceneNotice)
{
    for (int mode : { 3, -1 }) {
        SCOPED_TRACE(mode);
        resetSingletons();
        manager()->setCollaborators(collaborators());
        modes.clear();
        HeldAction::started().clear();
        manager()->startHOGScene(sceneRequest());
        // The mode arrives with the record, so the play can only be turned down once the data is
        // here, before any acknowledgement is requested.
        deliver("data", mode);
        // The play has ended: what still arrives for it is dropped.
        deliver("art");
        deliver("texts");
        // Gives delayed calls of the ended play time to run, so the checks below would see
        // anything they brought back.
        advance(3);
        EXPECT_TRUE(modes.empty());
        EXPECT_EQ(manager()->gameModeInstance(), nullptr);
        EXPECT_EQ(manager()->hogLoadingAnimationController(), nullptr);
        EXPECT_EQ(m_views->viewMode(), ViewManager::kViewModeGarden);
        EXPECT_EQ(held("HOGStartSceneAction"), nullptr) << "the server is not told of a start";
        auto notice = m_views->getPopupIfOpen(GenericPopUp::kClassName);
        ASSERT_NE(notice, nullptr);
        // Closed so that the next cycle's lookup by class name cannot find this notice.
        notice->close();
    }
}

TEST_F(HOGManagerTests, TheInterstitialShowsOnlyOutsideTheTutorialToNonPayersAtTheLevelLimit)
{
    struct Case {
        const char* label;
        bool ad;
        bool tutorial;
        bool payer;
        int level;
        bool fullScreen;
        int shown;
    };
    // The first row meets every condition, and each later row changes just one of them. Together
    // with the limit of 5, levels 5 and 4 show that the limit itself is included.
    const Case cases[] = {
        { "shown", true, false, false, 5, true, 1 },
        { "tutorial", true, true, false, 5, true, 0 },
        { "payer", true, false, true, 5, true, 0 },
        { "belowLimit", true, false, false, 4, true, 0 },
        { "abOff", true, false, false, 5, false, 0 },
        { "noWrapper", false, false, false, 5, true, 0 },
    };
    game()->gameRules->interstitialAdLevelLimit = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new recorder per case starts both counters at zero.
        auto ad = std::make_shared<RecordingAd>();
        auto hooks = collaborators();
        hooks.ad = c.ad ? ad : nullptr;
        hooks.showFullScreenAd = [&] { return c.fullScreen; };
        hooks.playerLevel = [&] { return c.level; };
        manager()->setCollaborators(hooks);
        playToStart();
        // Pre-caching happens at the start of the play and needs only the wrapper: it is expected
        // at level 4 and with full-screen ads switched off too.
        EXPECT_EQ(ad->preCached, c.ad ? 1 : 0);
        // Set after the play has started, so the tutorial bears on showing the ad and not on the
        // start.
        tutorial = c.tutorial;
        game()->isPayer = c.payer;
        manager()->saveSceneProgress();
        held("SceneProgressAction")->success(Value::dictionary({ { "dataVO", Value::dictionary() } }));
        EXPECT_EQ(ad->shown, c.shown);
        // Put back so that the next case starts its play outside the tutorial.
        tutorial = false;
    }
}

TEST_F(HOGManagerTests, ANullFriendsPayloadKeepsTheListAndAListReplacesIt)
{
    playToStart();
    // Seeds a recognisable list, so that keeping it can be told from clearing it.
    game()->currentSceneFriendsScore = Value::array({ Value("kept") });
    held("GetMissionScoreAction")->success(Value::dictionary({ { "payload", Value() } }));
    EXPECT_EQ(game()->currentSceneFriendsScore.describe(), Value::array({ Value("kept") }).describe());
    // The second answer carries a list, and the result holds only "new": the list is replaced, not
    // added to.
    manager()->loadSceneFriendsScore();
    held("GetMissionScoreAction")->success(Value::dictionary({ { "payload", Value::array({ Value("new") }) } }));
    EXPECT_EQ(game()->currentSceneFriendsScore.describe(), Value::array({ Value("new") }).describe());
}

TEST_F(HOGManagerTests, APartThatFailsEndsTheLoadingAndReturnsToTheGardenDroppingLaterParts)
{
    // An empty failing name marks the case where the art request succeeds but its answer has
    // nothing in it. The last field says whether the player is told by a pop-up.
    struct Case {
        const char* label;
        const char* failing;
        bool notice;
    };
    for (const Case& c : { Case { "art", "HOGLoadSceneAssetAction", true }, Case { "artWithoutRoot", "", true },
             Case { "acknowledgement", "HOGStartSceneAction", false },
             Case { "data", "HOGLoadSceneDataAction", false } }) {
        SCOPED_TRACE(c.label);
        HeldAction::started().clear();
        modes.clear();
        manager()->startHOGScene(sceneRequest());
        EXPECT_EQ(m_views->viewMode(), ViewManager::kViewModeScene);
        // The data comes first unless it is the part that fails, because the acknowledgement is
        // requested only after it.
        if (std::string(c.failing) != "HOGLoadSceneDataAction")
            deliver("data");
        // An answer without the scene's root has to end the play just like a failed request.
        if (std::string(c.label) == "artWithoutRoot")
            held("HOGLoadSceneAssetAction")->success(Value::dictionary());
        else
            held(c.failing)->fail(Value::dictionary({ { "errorVO", Value() } }));
        // No time is advanced before this check: on a failure the loading screen goes at once
        // instead of fading.
        EXPECT_EQ(manager()->hogLoadingAnimationController(), nullptr);
        EXPECT_EQ(m_views->viewMode(), ViewManager::kViewModeGarden);
        auto notice = m_views->getPopupIfOpen(GenericPopUp::kClassName);
        EXPECT_EQ(notice != nullptr, c.notice);
        if (notice)
            notice->close();
        // Whatever still arrives for that play is dropped.
        if (auto art = held("HOGLoadSceneAssetAction"))
            art->success(fixtureArt());
        deliver("texts");
        // There is no such request when the data itself failed, hence the null check.
        if (auto ack = held("HOGStartSceneAction"))
            ack->success(Value());
        EXPECT_TRUE(modes.empty());
        // Lets delayed calls run out before the next case starts on the same manager.
        advance(3);
    }
}

TEST_F(HOGManagerTests, TheSceneAndItsModeSwitchesStayOnTheViewManagerTheCoordinatorWasGiven)
{
    // Another view manager becomes the shell's: the coordinator keeps to its own.
    auto other = std::make_shared<ViewManager>();
    // The root view is handed over by reference, so this local pointer has to keep it alive.
    auto otherRoot = std::make_shared<View>(Rect { 0, 0, 1024, 768 });
    other->setRootView(*otherRoot);
    ShellSession shell({ .viewManager = other });
    manager()->startHOGScene(sceneRequest());
    EXPECT_EQ(m_views->viewMode(), ViewManager::kViewModeScene);
    EXPECT_EQ(other->viewMode(), ViewManager::kViewModeGarden);
    // A failed record is the shortest way back to the garden, and the switch back must also go to
    // the coordinator's own view manager.
    held("HOGLoadSceneDataAction")->fail(Value::dictionary({ { "errorVO", Value() } }));
    EXPECT_EQ(m_views->viewMode(), ViewManager::kViewModeGarden);
    EXPECT_TRUE(other->hogLayer()->subviews().empty());
}

TEST_F(HOGManagerTests, AReplayFromTheScorePanelIsNotReachedByTheFirstPlaysDelayedCalls)
{
    playToStart();
    ASSERT_EQ(modes.size(), 1u);
    // The first play's loading screen is still fading when the replay starts.
    auto firstScores = held("GetMissionScoreAction");
    manager()->startHOGScene(sceneRequest());
    // Longer than the first play's fade: its end must not take down the loading screen that now
    // belongs to the replay.
    advance(3);
    EXPECT_NE(manager()->hogLoadingAnimationController(), nullptr);
    // The first play's scores arrive late and are dropped, so the list stays null.
    firstScores->success(Value::dictionary({ { "payload", Value::array({ Value("old") }) } }));
    EXPECT_TRUE(game()->currentSceneFriendsScore.isNullish());
    for (const char* part : { "data", "art", "texts", "ack" })
        deliver(part);
    // The recordings were not cleared, so the two are the first play's mode and the replay's.
    EXPECT_EQ(modes.size(), 2u);
}

TEST_F(HOGManagerTests, TapsReachTheModeWithTheirPointTruncatedAndWithoutAModeAreDropped)
{
    auto tree = readFixture(content::FixtureScenes::kScene);
    // No play has started yet, so there is no mode to receive this tap.
    NotificationCenter::defaultCenter().post(UIHOGScene::kValidMovieClipTapped, nullptr,
        Value::dictionary({ { UIHOGScene::kPositionTapKey, UIHOGScene::pointValue({ 3, 4 }) },
            { UIHOGScene::kMovieClipKey, MovieClipHandle::wrap(tree.touchable[0]) } }));
    playToStart();
    // The point is cut and not rounded: 300.9 becomes 300, where rounding would give 301.
    NotificationCenter::defaultCenter().post(UIHOGScene::kValidMovieClipTapped, nullptr,
        Value::dictionary({ { UIHOGScene::kPositionTapKey, UIHOGScene::pointValue({ 300.9, 256.2 }) },
            { UIHOGScene::kMovieClipKey, MovieClipHandle::wrap(tree.touchable[0]) } }));
    // Without a position the mode still gets the clip, with the point 0,0.
    NotificationCenter::defaultCenter().post(UIHOGScene::kValidMovieClipTapped, nullptr,
        Value::dictionary({ { UIHOGScene::kMovieClipKey, MovieClipHandle::wrap(tree.touchable[0]) } }));
    const std::string name = tree.touchable[0]->_name().value_or("");
    EXPECT_EQ(modes[0]->calls.back(), "found " + name + " 0,0");
    EXPECT_EQ(modes[0]->calls[modes[0]->calls.size() - 2], "found " + name + " 300,256");
}

TEST_F(HOGManagerTests, AbortSendsTheMissionIdAsDecimalText)
{
    manager()->abortFromScene(Value("42"));
    ASSERT_NE(held("AbortSceneAction"), nullptr);
    // Comparing the whole described dictionary also rules out additional parameters.
    EXPECT_EQ(
        held("AbortSceneAction")->actionParameter().describe(), Value::dictionary({ { "mid", "42" } }).describe());
}

} // namespace
} // namespace tessaly::test
