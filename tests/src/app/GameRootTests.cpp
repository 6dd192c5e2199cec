// The whole client as the executable joins it (composition root, main view controller, start-up
// phases and their real jobs) on the headless window and the manual clock, against the local
// server with the demo content: it reaches "system_ready" with every start-up command sent once,
// in the order of the phases, and a fatal popup ends the process with the gateway's status.

#include "AssetManager/RLMCallbackInfo.h"
#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceLoadImageDelegate.h"
#include "AssetManager/ResourceLoadMediator.h"
#include "AssetManager/ResourceStreamManager.h"
#include "app/GameViewController.h"
#include "app/links/GardenWorld.h"
#include "audio/AudioManager.h"
#include "bldManager/BldManager.h"
#include "foundation/DisplayLink.h"
#include "foundation/NotificationCenter.h"
#include "isoEngine/World.h"
#include "quests/QuestUIManager.h"
#include "shell/ViewManager.h"
#include "store/PaymentTransactionObserver.h"
#include "support/GameRootFixture.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/SyntheticTouches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace tessaly::test {
namespace {

class GameRootTests : public GameRootFixture { };

TEST_F(GameRootTests, TheGameReachesSystemReadyWithEveryStartUpCommandOnceInOrder)
{
    launch(false);
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    auto controller = m_root->gameViewController();
    EXPECT_TRUE(controller->isSystemReady());
    EXPECT_EQ(controller->splashScreen(), nullptr);
    EXPECT_TRUE(controller->isGameplayLoopRunning());
    // A while longer: nothing is loaded twice.
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(readyPosts, 1);
    // The first two in their order; the rest go out together after them, in whichever order the
    // server meets them.
    const std::vector<std::string> first = { "service_meta.get_meta_data", "bootstrap.load" };
    const std::vector<std::string> together = { "museum.get_decorations", "stories.get_stories",
        "friends.getAllFriends", "newspaper.getNewsPaperData", "quest.getAllAvailableQuests", "gift.getAllGifts",
        "requests.get", "user.getABTestValues", "museum.get_materials" };
    std::vector<std::string> sent;
    for (const auto& command : commandsSent())
        if (std::find(first.begin(), first.end(), command) != first.end()
            || std::find(together.begin(), together.end(), command) != together.end())
            sent.push_back(command);
    ASSERT_GE(sent.size(), first.size() + together.size() - 1) << ::testing::PrintToString(sent);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), sent.begin())) << ::testing::PrintToString(sent);
    std::vector<std::string> rest(sent.begin() + std::ptrdiff_t(first.size()), sent.end());
    std::sort(rest.begin(), rest.end());
    auto expected = together;
    // Upgrades may be off in the demo rules: no materials then.
    if (rest.size() < together.size())
        expected.pop_back();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rest, expected);
    EXPECT_TRUE(exits.empty());
}

TEST_F(GameRootTests, AServerFailingEveryCallAfterTheMetaDataEndsTheProcessWithTheConnectionStatus)
{
    ASSERT_TRUE(server().addFault({ { "kind", "status" }, { "status", 500 }, { "command", "bootstrap.load" } }).ok());
    launch(false);
    ASSERT_TRUE(runUntil([&] { return !exits.empty(); })) << server().serverOutput();
    EXPECT_EQ(exits.front(), ProcessExit::statusFor(FatalCause::ConnectionError));
    EXPECT_EQ(readyPosts, 0);
    // The first send and the two resends.
    auto bootstraps = server().requestsFor("bootstrap.load");
    ASSERT_TRUE(bootstraps.ok());
    EXPECT_EQ(bootstraps->size(), 3u);
}

TEST_F(GameRootTests, AHeldReplyKeepsTheStartUpWaitingUntilItIsReleased)
{
    ASSERT_TRUE(
        server().addFault({ { "kind", "none" }, { "hold", true }, { "command", "friends.getAllFriends" } }).ok());
    launch(false);
    ASSERT_TRUE(runUntil([&] {
        auto held = server().heldCount();
        return held.ok() && *held >= 1;
    })) << server().serverOutput();
    // The jobs started with the friends' before them are heard first; the start-up then waits in
    // the friends' phase (15, of 29 or of 27 phases).
    auto inFriendsPhase = [&] {
        const double shown = m_root->gameViewController()->progress();
        return std::abs(shown * 29 - 15) < 1e-6 || std::abs(shown * 27 - 15) < 1e-6;
    };
    ASSERT_TRUE(runUntil(inFriendsPhase)) << m_root->gameViewController()->progress();
    const double progress = m_root->gameViewController()->progress();
    // The game's clock moves on; the start-up waits in its phase without resending or skipping.
    runUntil([] { return false; }, 0.5);
    EXPECT_EQ(readyPosts, 0);
    EXPECT_DOUBLE_EQ(m_root->gameViewController()->progress(), progress);
    ASSERT_TRUE(server().releaseAll().ok());
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    auto friends = server().requestsFor("friends.getAllFriends");
    ASSERT_TRUE(friends.ok());
    EXPECT_EQ(friends->size(), 1u);
    EXPECT_TRUE(exits.empty());
}

// The threads of this process that mix sound for a device (SDL names them "SDLAudioP<n>").
int mixingThreads()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        count += name.rfind("SDLAudio", 0) == 0 ? 1 : 0;
    }
    return count;
}

// Nobody hears a headless game: its music plays on with no sound device opened and no thread
// mixing it. The same game in a window mixes its music on the device's thread (the silent driver
// where the machine has no sound card).
TEST_F(GameRootTests, AHeadlessGameStartsNoMixingThread)
{
    for (const bool withSound : { false, true }) {
        SCOPED_TRACE(withSound ? "audible" : "headless");
        endGame();
        readyPosts = 0;
        audible = withSound;
        // An earlier game of this process may have left its device open (its rest was due on its
        // own clock): only what this game adds counts.
        const int before = mixingThreads();
        launch(true);
        ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
        runUntil([] { return false; }, 0.2);
        World* world = m_root->gameViewController()->collaborators().world;
        AudioManager* audio = world ? world->audioManager() : nullptr;
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(audio->musicPlayer(), nullptr);
        EXPECT_TRUE(audio->musicPlayer()->isPlaying());
        if (withSound) {
            EXPECT_GE(mixingThreads(), 1);
        } else {
            EXPECT_EQ(mixingThreads(), before);
        }
    }
}

// A garden at rest slows its frames to one a second, and the window's beat with them; a view
// changing (a finger on the build button opening the drawer) brings back 20 a second at once, and
// rest follows again once nothing changes.
TEST_F(GameRootTests, AGardenAtRestSlowsItsFramesUntilAViewChanges)
{
    launch(false);
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    auto controller = m_root->gameViewController();
    std::vector<double> intervals;
    controller->setPaceObserver([&](double next, double interval) {
        EXPECT_GT(next, loop().time());
        intervals.push_back(interval);
    });
    const auto framesIn = [&](double seconds) {
        const std::uint64_t before = controller->ticks();
        advance(seconds);
        return controller->ticks() - before;
    };
    ViewManager::sharedInstance()->closeShownPopups();
    ASSERT_TRUE(runUntil([&] { return controller->isResting(); })) << "the garden never came to rest";
    ASSERT_FALSE(intervals.empty());
    const double restInterval = GameViewController::kRestFrameInterval / double(DisplayLink::refreshRate);
    EXPECT_EQ(intervals.back(), restInterval);
    const std::uint64_t restingFrames = framesIn(2 * restInterval);
    EXPECT_TRUE(restingFrames == 2u || !controller->isResting()) << restingFrames;

    View* build = m_window->viewWithAccessibilityIdentifier("bottomHud.buildButton");
    ASSERT_NE(build, nullptr);
    ASSERT_TRUE(runUntil([&] { return controller->isResting(); }));
    const std::size_t paces = intervals.size();
    SyntheticTouches(*m_window).tapView(*build);
    EXPECT_FALSE(controller->isResting());
    ASSERT_GT(intervals.size(), paces);
    EXPECT_EQ(intervals[paces], 0.05);
    EXPECT_EQ(framesIn(0.2), 4u);
    ASSERT_TRUE(runUntil([&] { return controller->isResting(); })) << "the garden never came to rest again";
    EXPECT_EQ(intervals.back(), restInterval);
}

// At rest a bar's shimmer still gets a frame for each of its pictures, but the game's own work
// (the garden's frame, the live tile, the visits) keeps the rest's pace of a frame a second; the
// garden changing meanwhile is drawn at the shimmer's next frame.
TEST_F(GameRootTests, AShimmerAtRestBringsFramesForTheWindowAloneUntilTheGardenChanges)
{
    launch(true);
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    auto controller = m_root->gameViewController();
    controller->setPaceObserver([](double, double) {});
    auto shimmer = std::make_shared<ImageView>(Rect { 600, 10, 100, 20 });
    shimmer->setAnimationImages(
        { Image::draw({ 10, 10 }, 1, [](GraphicsContext&) {}), Image::draw({ 10, 10 }, 1, [](GraphicsContext&) {}) });
    shimmer->setAnimationDuration(0.6);
    shimmer->startAnimating();
    controller->view()->addSubview(shimmer);
    controller->setWindowNextChange([&]() -> std::optional<double> {
        const double now = RunLoop::main().time();
        const auto next = shimmer->nextImageChange(now);
        return next ? std::optional<double>(*next - now) : std::nullopt;
    });
    ViewManager::sharedInstance()->closeShownPopups();
    // The quest icons' banners bounce for a while: put away, as a tap on them does.
    QuestUIManager::sharedInstance()->setTapMeBannerVisibility(false);
    ASSERT_TRUE(runUntil([&] { return controller->isResting(); })) << "the garden never came to rest";
    ASSERT_TRUE(runUntil([&] { return controller->windowOnlyTicks() > 0; }, 2));

    const std::uint64_t ticks = controller->ticks(), windowOnly = controller->windowOnlyTicks();
    const std::uint64_t drawn = controller->framesDrawn();
    advance(3);
    const std::uint64_t frames = controller->ticks() - ticks;
    const std::uint64_t gameFrames = frames - (controller->windowOnlyTicks() - windowOnly);
    EXPECT_GE(frames, 9u) << "a frame for each of the shimmer's pictures";
    EXPECT_LE(frames, 12u);
    EXPECT_LE(gameFrames, 4u) << "the game's own frames a second apart";
    EXPECT_GE(gameFrames, 3u);
    EXPECT_EQ(controller->framesDrawn(), drawn);
    EXPECT_TRUE(controller->isResting());

    // A camera moved from code changes no view: the garden is drawn at the next frame all the same.
    World* world = controller->collaborators().world;
    ASSERT_NE(world, nullptr);
    GardenWorld::moveCamera(*world, world->world().x + 20, world->world().y);
    advance(0.35);
    EXPECT_EQ(controller->framesDrawn(), drawn + 1);
    controller->setWindowNextChange(nullptr);
}

// The garden is drawn through OpenGL ES; its snapshot has the framebuffer's pixels, one to a point
// of the scene the GL view covers: 1152 x 768 on a phone, whose screen shows the scene scaled down.
TEST_F(GameRootTests, TheGardenSnapshotHasTheFramebuffersPixelSize)
{
    Screen::main().configure({ 480, 320 }, 2);
    m_window = std::make_shared<Window>(Screen::main().bounds());
    launch(true, ScreenKind::RetinaPhone);
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    auto controller = m_root->gameViewController();
    ASSERT_NE(controller->eaglView(), nullptr);
    // The art that the garden asked for has all come in, whatever the machine's load.
    // (A few frames first, so the garden has asked for what it shows.)
    int frames = 0;
    ASSERT_TRUE(runUntil([&] { return ++frames > 3 && m_root->isArtSettled(); })) << "the art never settled";
    auto image = controller->getGardenImage();
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, 1152);
    EXPECT_EQ(image->height, 768);
    EXPECT_TRUE(controller->cachedGardenImage());
    EXPECT_TRUE(std::filesystem::exists(m_home.home().cachesFolder() / GameViewController::kGardenImageFile));
    // Not one flat colour: the ground and the buildings are drawn.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < image->rgba.size(); i += 4 * 97)
        colours.insert(image->rgba[i] << 16 | image->rgba[i + 1] << 8 | image->rgba[i + 2]);
    EXPECT_GT(colours.size(), 5u);

    // A memory warning reaches the building-art cache of the world the GL view draws.
    World* world = controller->collaborators().world;
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->bldManager(), nullptr);
    const std::size_t budget = world->bldManager()->textureCacheSizeThreshold();
    controller->didReceiveMemoryWarning();
    EXPECT_LT(world->bldManager()->textureCacheSizeThreshold(), budget);
}

// Every device lays the game out in its scene's points; a phone's window shows the 1152 x 768
// point scene moved and scaled down so that it fills the 480 x 320 point screen, and a touch on
// the screen reaches the view under it in the scene.
TEST_F(GameRootTests, TheSceneFillsTheScreenOfEveryDevice)
{
    struct Case {
        ScreenKind device;
        Size points;
        double scale;
        Size scene;
    };
    const Case cases[]
        = { { ScreenKind::Pad, { 1024, 768 }, 1, { 1024, 768 } }, { ScreenKind::Phone, { 480, 320 }, 1, { 1152, 768 } },
              { ScreenKind::RetinaPhone, { 480, 320 }, 2, { 1152, 768 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene.width == 1024 ? "pad" : c.scale == 2 ? "retina phone" : "phone");
        Screen::main().configure(c.points, c.scale);
        m_window = std::make_shared<Window>(Screen::main().bounds());
        launch(false, c.device);
        auto controller = m_root->gameViewController();
        auto root = controller->view();
        EXPECT_EQ(root->bounds().size, c.scene);
        EXPECT_EQ(controller->gardenView()->bounds().size, c.scene);
        // The scene's corners are the screen's, to a point (1152 x 0.417 is 480.4).
        const Rect shown = root->frame();
        EXPECT_NEAR(shown.x(), 0, 0.5);
        EXPECT_NEAR(shown.y(), 0, 0.5);
        EXPECT_NEAR(shown.maxX(), c.points.width, 0.5);
        EXPECT_NEAR(shown.maxY(), c.points.height, 0.5);
        // A button at the scene's point (900, 600) takes a touch at the screen's place of it.
        auto button = std::make_shared<View>(Rect { 880, 580, 40, 40 });
        root->addSubview(button);
        const Point onScreen = root->convertPointTo({ 900, 600 }, nullptr);
        EXPECT_NEAR(onScreen.x, c.points.width * 900 / c.scene.width, 1);
        EXPECT_NEAR(onScreen.y, c.points.height * 600 / c.scene.height, 1);
        EXPECT_EQ(m_window->hitTest(onScreen), button.get());
        button->removeFromSuperview();
        endGame();
    }
}

// The world and its stream manager stay for a later game in the same process; the pictures the
// game still waited for when it ended do not: no request holds itself, its view or its delegate,
// and the stream manager keeps no callback of theirs.
// The window may keep the controller past its game: a later game's "system_ready" must not start
// the ended game again through it (its loops, and the callbacks into the root that is gone).
TEST_F(GameRootTests, AControllerKeptPastItsGameDoesNotHearTheNextOne)
{
    launch(true);
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    std::shared_ptr<GameViewController> kept = m_root->gameViewController();
    endGame();
    ASSERT_FALSE(kept->isGameplayLoopRunning());
    NotificationCenter::defaultCenter().post(PaymentTransactionObserver::kSystemReady);
    EXPECT_FALSE(kept->isGameplayLoopRunning());
}

TEST_F(GameRootTests, AGameEndingWithPicturesOnTheirWayLeavesNoRequestAlive)
{
    struct Listener : ResourceLoadImageDelegate {
        void getImage(std::shared_ptr<Image>) override { ++pictures; }
        int pictures = 0;
    };
    launch(true);
    ASSERT_TRUE(runUntil([&] { return readyPosts > 0; })) << server().serverOutput();
    World* world = m_root->gameViewController()->collaborators().world;
    ASSERT_NE(world, nullptr);
    ResourceLoadMediator* mediator = world->getResourceLoadMediator();
    ASSERT_NE(mediator, nullptr);
    const std::string key = "ui/quests/no_such_icon.png";
    auto listener = std::make_shared<Listener>();
    std::weak_ptr<RLMCallbackInfo> request = mediator->streamImage(key, listener);
    auto view = std::make_shared<ImageView>();
    std::weak_ptr<ImageView> viewWatch = view;
    mediator->streamToImageView(key, std::move(view), false);
    auto descriptor = world->getResourceManager()->descriptorFor(key);
    ASSERT_TRUE(descriptor);
    ASSERT_EQ(descriptor->callbackCount(), 2u);
    ASSERT_FALSE(request.expired());

    endGame();
    EXPECT_TRUE(request.expired());
    EXPECT_TRUE(viewWatch.expired());
    EXPECT_EQ(descriptor->callbackCount(), 0u);
    if (ResourceLoadMediator* kept = world->getResourceLoadMediator()) {
        EXPECT_EQ(kept->liveRequestCount(), 0u);
    }
    EXPECT_EQ(listener->pictures, 0);
}

} // namespace
} // namespace tessaly::test
