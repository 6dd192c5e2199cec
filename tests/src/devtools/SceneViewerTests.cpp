/*
 * Checks the scene viewer from its list of scenes through to a loaded scene. The first group of
 * tests needs no server: a recording scene stands in for the real view, and items are handed
 * straight to the screen to check paging, row picking, taps, the address settings and the parsing
 * of names. Taps reach the screen through the shared notification centre, not through a direct
 * call. The second group runs against a local server, where the saved base address leads to the
 * scene list, the item texts and the archive, and loading finishes on the event loop.
 */
#include "AssetManager/SceneAssetManager.h"
#include "devtools/ClipTreeScene.h"
#include "devtools/ConfigureViewController.h"
#include "devtools/DevToolNavigationController.h"
#include "devtools/ISceneViewerScene.h"
#include "devtools/SceneRootViewController.h"
#include "devtools/SceneViewController.h"
#include "devtools/SceneViewerFetch.h"
#include "foundation/Bundle.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "hog/scene/HOGLoadSceneAssetAction.h"
#include "hog/scene/MovieClip.h"
#include "hog/scene/MovieClipData.h"
#include "hog/scene/MovieClipHandle.h"
#include "hog/scene/UIHOGScene.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ResourcePaths.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// A scene view that only records what it was given.
class RecordingScene : public ISceneViewerScene {
public:
    std::shared_ptr<View> view() override { return m_view; }
    // Root and clips are replaced by each call while the types pile up, so an empty types list
    // means that no scene was ever delivered, and its length tells how many were.
    void initializeScene(std::shared_ptr<MovieClip> r, std::vector<std::shared_ptr<MovieClip>> t, int type) override
    {
        root = std::move(r);
        clips = std::move(t);
        types.push_back(type);
    }
    // The clips a row is matched against. Tests that don't load a scene fill the clips member
    // directly.
    const std::vector<std::shared_ptr<MovieClip>>& solidMovieClipArray() const override { return clips; }

    std::shared_ptr<View> m_view = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    std::shared_ptr<MovieClip> root;
    std::vector<std::shared_ptr<MovieClip>> clips;
    std::vector<int> types;
};

// Sets the name on the data and on the clip, so a lookup through either finds the same text.
std::shared_ptr<MovieClip> clipNamed(const std::string& name)
{
    auto data = std::make_shared<MovieClipData>();
    data->name = name;
    auto clip = MovieClip::initWithMovieClipData(data);
    clip->setName(name);
    return clip;
}

// A glow is a short transform pulse on the clip's layer.
bool glowed(const MovieClip& clip)
{
    return clip.layer().hasAnimations();
}

// Numbers start at 100 so that up to 900 items keep three digits, and sorting by text matches
// sorting by number. The first pair is item100 with thing100_x.
Items numbered(int count)
{
    Items items;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(100 + i);
        items.emplace_back("item" + n, "thing" + n + "_x");
    }
    return items;
}

// Shared ground for the tests without a server. It puts back the two pieces of process-wide state
// they touch, the resource folders and the parsed flag, so that the order of tests doesn't matter.
class SceneViewerTest : public ManualClockFixture {
protected:
    void SetUp() override
    {
        // Copied before the test folder is added, so that TearDown restores the list as it was.
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        // The flag is static and outlives any one screen. It is cleared before and after a test,
        // or a list screen could take its scenes as already read.
        SceneRootViewController::setParse(false);
    }
    void TearDown() override
    {
        SceneRootViewController::setParse(false);
        ResourcePaths::setFolders(m_folders);
    }
    // Makes a screen with a recording scene and the given number of items. Passing 0 suits tests
    // that set their own items afterwards. The scene is also kept in the fixture so that a test
    // can fill its clips.
    std::shared_ptr<SceneViewController> screen(int items)
    {
        auto controller = std::make_shared<SceneViewController>();
        scene = std::make_shared<RecordingScene>();
        controller->setScene(scene);
        controller->setItems(numbered(items));
        return controller;
    }

    TempHome m_home;
    std::shared_ptr<RecordingScene> scene;
    std::vector<std::filesystem::path> m_folders;
};

// Paging: after pressing the buttons in order ('n' next, 'p' previous).
struct PageCase {
    const char* name;
    // The number of items handed to the screen, from which the page count follows.
    int items;
    const char* presses;
    const char* display;
    std::size_t rows;
    bool prevOn, nextOn;
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class SceneViewerPaging : public SceneViewerTest, public ::testing::WithParamInterface<PageCase> { };

// The page count is items / 6 + 1 in whole numbers: 4 gives 1, 13 gives 3, and 12 also gives 3,
// the last of them empty. Pressing past either end leaves the page as it was.
TEST_P(SceneViewerPaging, PagesOfSixWithAnExtraPageAfterAnExactMultiple)
{
    const PageCase& c = GetParam();
    auto controller = screen(c.items);
    // Replays the case's letters as button presses; an empty string checks the page shown first.
    for (const char* p = c.presses; *p; ++p)
        *p == 'n' ? controller->nextButtonPressed() : controller->prevButtonPressed();
    EXPECT_EQ(controller->display->text(), c.display);
    EXPECT_EQ(controller->currentItemList.size(), c.rows);
    EXPECT_EQ(controller->prevButton->isEnabled(), c.prevOn);
    EXPECT_EQ(controller->nextButton->isEnabled(), c.nextOn);
}

// Previous is off on the first page. Next is off on the last page, except when that is also the
// first: with 4 items or none the button stays on, and pressing it changes nothing.
INSTANTIATE_TEST_SUITE_P(Table, SceneViewerPaging,
    ::testing::Values(PageCase { "TwelveFirst", 12, "", "1/3", 6, false, true },
        PageCase { "TwelveSecond", 12, "n", "2/3", 6, true, true },
        PageCase { "TwelveThirdIsEmpty", 12, "nn", "3/3", 0, true, false },
        PageCase { "TwelvePastTheEnd", 12, "nnn", "3/3", 0, true, false },
        PageCase { "TwelveBackToFirst", 12, "nnpp", "1/3", 6, false, true },
        PageCase { "FourOnOnePage", 4, "", "1/1", 4, false, true },
        PageCase { "FourNextChangesNothing", 4, "n", "1/1", 4, false, true },
        PageCase { "ThirteenLast", 13, "nn", "3/3", 1, true, false },
        PageCase { "NoItems", 0, "n", "1/1", 0, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

// A key is left out when it begins with anim, so anim_bird goes and lamp_anim_1 stays. The text
// comes from the beginner element; the expert one is ignored. Capitals sort before small letters,
// which puts Apple first.
TEST_F(SceneViewerTest, ItemTextsLeaveOutKeysBeginningWithAnimAndSortByKey)
{
    const char* xml = R"(<?xml version="1.0"?>
<root>
  <vase><beginner>vase_blue</beginner><expert>x</expert></vase>
  <anim_bird><beginner>bird</beginner></anim_bird>
  <lamp_anim_1><beginner>lamp_red</beginner></lamp_anim_1>
  <Apple><beginner>apple_1</beginner></Apple>
</root>)";
    auto items = SceneViewController::readItemTexts(xml);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(*items, (Items { { "Apple", "apple_1" }, { "lamp_anim_1", "lamp_red" }, { "vase", "vase_blue" } }));
    // Badly nested XML gives no value at all, which a caller can tell apart from a valid document
    // with no items.
    EXPECT_FALSE(SceneViewController::readItemTexts("<root><unclosed></root>").has_value());
}

// The parser may refuse the document or read it without the entity. Both pass, provided the file's
// text doesn't end up in the item.
TEST_F(SceneViewerTest, ItemTextsRefuseExternalEntities)
{
    const std::filesystem::path secret = m_home.root() / "secret.txt";
    std::ofstream(secret) << "leaked";
    const std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY x SYSTEM \"file://" + secret.string()
        + "\">]><root><vase><beginner>&x;</beginner></vase></root>";
    auto items = SceneViewController::readItemTexts(xml);
    if (items) {
        ASSERT_EQ(items->size(), 1u);
        EXPECT_EQ(items->front().second.find("leaked"), std::string::npos);
    }
}

// Item texts and clip names are compared by the object name inside them. "cup_blue" finds
// "cup_instance2" and "anim_fan_red" finds "instance3_fan": the anim and instance parts and the
// item's last part don't count.
TEST_F(SceneViewerTest, PickingARowGlowsTheFirstClipOfThatObjectName)
{
    auto controller = screen(0);
    controller->setItems({ { "a", "cup_blue" }, { "b", "anim_fan_red" } });
    scene->clips = { clipNamed("teapot"), clipNamed("instance3_fan"), clipNamed("cup_instance2") };
    auto table = controller->tableView;
    controller->didSelectRowAtIndexPath(*table, IndexPath::forRow(1));
    EXPECT_TRUE(glowed(*scene->clips[1]));
    controller->didSelectRowAtIndexPath(*table, IndexPath::forRow(0));
    EXPECT_TRUE(glowed(*scene->clips[2]));
    // The teapot matches neither row, so it must still be without a glow after both picks.
    EXPECT_FALSE(glowed(*scene->clips[0]));
}

// Page 1 is filled by the six numbered items, which pushes the kettle to page 2. The same tap is
// posted on both pages: on the first it just sets the general touched title, on the second the
// clip glows and gives the screen its name.
TEST_F(SceneViewerTest, ATapGlowsAndTitlesOnlyClipsOfTheCurrentPage)
{
    auto controller = screen(0);
    Items items = numbered(6);
    items.emplace_back("zz", "kettle_black"); // alone on page 2
    controller->setItems(items);
    auto kettle = clipNamed("kettle");
    NotificationCenter::defaultCenter().post(UIHOGScene::kValidMovieClipTapped, nullptr,
        Value::dictionary({ { "movie_clip", MovieClipHandle::wrap(kettle) } }));
    EXPECT_FALSE(glowed(*kettle));
    EXPECT_EQ(controller->title(), SceneViewController::kTouchedTitle);
    controller->nextButtonPressed();
    NotificationCenter::defaultCenter().post(UIHOGScene::kValidMovieClipTapped, nullptr,
        Value::dictionary({ { "movie_clip", MovieClipHandle::wrap(kettle) } }));
    EXPECT_TRUE(glowed(*kettle));
    EXPECT_EQ(controller->title(), "kettle");
}

// Joins a real clip scene to the screen. The screen was never given this scene, so the tap can
// reach it solely through the notification.
TEST_F(SceneViewerTest, ATapOnATouchableClipOfTheShownScenePostsItAndTheScreenAnswers)
{
    auto controller = screen(0);
    controller->setItems({ { "a", "fan_red" } });
    ClipTreeScene shown;
    auto root = clipNamed("root");
    auto fan = clipNamed("instance2_fan");
    // The fan covers 100 to 150 on both axes, so the tap at 120,120 hits it and the one at 10,10
    // falls on the backdrop.
    fan->setFrame({ 100, 100, 50, 50 });
    root->addSubview(fan);
    shown.initializeScene(root, { fan }, ISceneViewerScene::kNormalScene);
    std::vector<std::shared_ptr<MovieClip>> posted;
    // A second listener beside the screen, to count the posts and see which clip they carry. The
    // address of the local vector serves as its key for removal.
    NotificationCenter::defaultCenter().addObserver(
        UIHOGScene::kValidMovieClipTapped, nullptr, &posted, [&](const Notification& n) {
            posted.push_back(MovieClipHandle::unwrap(n.userInfo[UIHOGScene::kMovieClipKey]));
        });
    shown.tapAt({ 10, 10 }); // the backdrop: nothing
    fan->setClipInteractionEnabled(false);
    shown.tapAt({ 120, 120 }); // not taking part in taps yet
    EXPECT_TRUE(posted.empty());
    fan->setClipInteractionEnabled(true);
    shown.tapAt({ 120, 120 });
    // Must happen before the first assertion that can end the test early: the callback refers to
    // the local vector, and a later post would write to it after it is gone.
    NotificationCenter::defaultCenter().removeObserver(&posted);
    ASSERT_EQ(posted.size(), 1u);
    // The same object must come back, not an equal copy, since the glow is applied to the clip
    // that was tapped.
    EXPECT_EQ(posted[0], fan);
    EXPECT_TRUE(glowed(*fan));
    EXPECT_EQ(controller->title(), "instance2_fan");
}

// With no saved address the list can't be fetched, so appearing raises the alert instead.
// Dismissing it with its one button pushes the configuration screen on top of the list, and the
// parsed flag stays false so that the list will be read later.
TEST_F(SceneViewerTest, WithoutABaseAddressTheListAsksForOneAndItsButtonOpensTheConfiguration)
{
    auto list = SceneRootViewController::init();
    auto navigation = std::make_shared<DevToolNavigationController>(list);
    // Connected by hand before the view loads, because the list uses its navigation controller to
    // open the configuration.
    list->navigationController = navigation;
    navigation->view();
    ASSERT_NE(list->alert(), nullptr);
    EXPECT_EQ(list->alert()->title(), "Base URL");
    EXPECT_EQ(list->alert()->message(), SceneRootViewController::kAlertMessage);
    EXPECT_EQ(list->alert()->buttonTitleAtIndex(0), "OK");
    EXPECT_FALSE(navigation->rightButton()->isHidden());
    list->alert()->dismissWithClickedButtonIndex(0, false);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), list->configureViewController);
    EXPECT_FALSE(SceneRootViewController::isParsed());
}

TEST_F(SceneViewerTest, SavingAnEmptyAddressChangesNothingAndANewOneClearsTheParsedFlag)
{
    auto configure = std::make_shared<ConfigureViewController>();
    configure->view();
    // Set to true first, so that the empty save can be seen to leave it alone and the real save to
    // clear it.
    SceneRootViewController::setParse(true);
    configure->saveClicked();
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->stringForKey("savedURL").has_value());
    EXPECT_TRUE(SceneRootViewController::isParsed());
    // Saving stores and shows the address without contacting it, so nothing has to be listening
    // there.
    configure->input->setText("http://127.0.0.1:1/scenes");
    configure->saveClicked();
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("savedURL"), "http://127.0.0.1:1/scenes");
    EXPECT_EQ(configure->display->text(), "http://127.0.0.1:1/scenes");
    // Clearing the flag is how the configuration screen tells the list to read again; neither
    // calls the other.
    EXPECT_FALSE(SceneRootViewController::isParsed());
    // A new screen shows what was saved.
    auto again = std::make_shared<ConfigureViewController>();
    again->view();
    EXPECT_EQ(again->display->text(), "http://127.0.0.1:1/scenes");
}

// A scene's name is later used to form file and folder names, so empty ones and ones with path
// parts are dropped when the list is read. Five entries go in and two come out in their original
// order; a bad name doesn't make the whole list fail.
TEST_F(SceneViewerTest, SceneNamesThatCouldNotNameAFolderAreLeftOutOfTheList)
{
    SceneRootViewController list;
    ASSERT_TRUE(list.appendScenes(R"(<scenes>
      <scene name="scene_tea_house" version="3"/>
      <scene name="../../etc" version="1"/>
      <scene name="a/b" version="1"/>
      <scene name="" version="1"/>
      <scene name="scene_drum_tower" version="4"/>
    </scenes>)"));
    ASSERT_EQ(list.arrayList.size(), 2u);
    EXPECT_EQ(list.arrayList[0]["name"].asString(), "scene_tea_house");
    EXPECT_EQ(list.arrayList[0]["version"].asString(), "3");
    EXPECT_EQ(list.arrayList[1]["name"].asString(), "scene_drum_tower");
    EXPECT_FALSE(list.appendScenes("not xml"));
}

TEST_F(SceneViewerTest, ItemTextsAreReadFromTheFolderAboveTheBaseAddress)
{
    EXPECT_EQ(SceneViewerFetch::parentAddress("http://127.0.0.1:8080/cdn/scenes"), "http://127.0.0.1:8080/cdn");
    EXPECT_EQ(SceneViewerFetch::parentAddress("http://127.0.0.1:8080/cdn/scenes/"), "http://127.0.0.1:8080/cdn");
    EXPECT_EQ(SceneViewerFetch::parentAddress("http://127.0.0.1:8080/scenes"), "http://127.0.0.1:8080");
    EXPECT_EQ(SceneViewerFetch::parentAddress("https://cdn.test"), "https://cdn.test");
}

// Against the local server: the list, the item texts and a demo scene's archive.
class SceneViewerServerTest : public DevServerFixture {
protected:
    void SetUp() override
    {
        // Comes first because the server it starts is asked for an address further down.
        DevServerFixture::SetUp();
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        SceneRootViewController::setParse(false);
        std::filesystem::create_directories(m_home.root() / "bundle");
        // Install hands back the bundle that was in use, which is kept so that TearDown can put it
        // back.
        m_previousBundle = Bundle::install(std::make_shared<Bundle>(m_home.root() / "bundle"));
        m_scenes = SceneAssetManager::create();
        m_actions = std::make_shared<ActionManager>();
        // Makes a new action for each load, all sharing the fixture's scene manager. The factory
        // reads that manager through the fixture when it runs, so the manager must exist for as
        // long as loads can start.
        m_actions->registerAction(HOGLoadSceneAssetAction::kClassName, [this] {
            auto action = std::make_shared<HOGLoadSceneAssetAction>();
            action->setSceneAssetManager(m_scenes);
            return action;
        });
        m_serverSession.emplace(ServerSession::Parts { .actions = m_actions });
        base = server().url("/cdn/scenes");
        // Saving the address beforehand lets the list screen read from the server at once instead
        // of raising its alert.
        UserDefaults::standardUserDefaults()->setString(base, SceneRootViewController::kSavedURLKey);
    }
    void TearDown() override
    {
        // Unpacking may still be running when a test ends. Wait for it, within a limit, before the
        // session, the bundle and the scene manager it relies on are taken down.
        loop().runUntil([&] { return m_scenes->runningUnpacks() == 0; }, 20);
        m_serverSession.reset();
        Bundle::install(m_previousBundle);
        m_scenes.reset();
        SceneRootViewController::setParse(false);
        ResourcePaths::setFolders(m_folders);
        DevServerFixture::TearDown();
    }

    TempHome m_home;
    std::string base;
    std::shared_ptr<SceneAssetManager> m_scenes;
    std::shared_ptr<ActionManager> m_actions;
    std::optional<ServerSession> m_serverSession;
    std::shared_ptr<Bundle> m_previousBundle;
    std::vector<std::filesystem::path> m_folders;
};

// The parsed flag decides when the list is read: it is set by the first read, cleared by saving a
// new address, and consulted whenever the screen appears. A repeated read adds to the entries
// already there, so 1 scene and then 2 more make 3.
TEST_F(SceneViewerServerTest, TheListIsReadOnFirstAppearanceAndAgainAfterASaveAppendingItsEntries)
{
    ASSERT_TRUE(server().writeContentFile(
        "scenes/scene_list.xml", R"(<scenes><scene name="scene_tea_house" version="1"/></scenes>)"));
    auto list = SceneRootViewController::init();
    auto navigation = std::make_shared<DevToolNavigationController>(list);
    list->navigationController = navigation;
    navigation->view();
    ASSERT_EQ(list->arrayList.size(), 1u);
    EXPECT_EQ(list->alert(), nullptr);
    EXPECT_EQ(list->baseUrl, base);
    EXPECT_TRUE(SceneRootViewController::isParsed());

    // Placed in a different folder with different names, so the result shows which address was
    // read.
    ASSERT_TRUE(server().writeContentFile("other/scene_list.xml",
        R"(<scenes><scene name="scene_drum_tower" version="2"/><scene name="fx_scene" version="2"/></scenes>)"));
    navigation->rightButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    auto configure = list->configureViewController;
    ASSERT_EQ(navigation->topViewController(), configure);
    configure->input->setText(server().url("/cdn/other"));
    configure->saveClicked();
    // Going back makes the list appear again, and with the flag cleared this is the moment of the
    // second read.
    navigation->popViewControllerAnimated(false);
    ASSERT_EQ(list->arrayList.size(), 3u);
    EXPECT_EQ(list->arrayList[0]["name"].asString(), "scene_tea_house");
    EXPECT_EQ(list->arrayList[1]["name"].asString(), "scene_drum_tower");
    EXPECT_EQ(list->arrayList[2]["name"].asString(), "fx_scene");
    // Shown again without a save: not read again.
    navigation->pushViewController(configure, false);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(list->arrayList.size(), 3u);
}

TEST_F(SceneViewerServerTest, ASceneArchiveFromTheLocalServerLoadsIntoTheSceneView)
{
    // The scene's version, 7, is part of the folder and its name part of the file name, so both
    // must match the showScene call below.
    ASSERT_TRUE(server().writeContentFile("qa/catalog/xml/en_us/7/text_manager_items_scene_tea_house.xml",
        "<root><teapot><beginner>teapot_gold</beginner></teapot><anim_steam><beginner>steam</beginner></anim_steam>"
        "</root>"));
    auto controller = std::make_shared<SceneViewController>();
    auto recording = std::make_shared<RecordingScene>();
    controller->setScene(recording);
    controller->showScene("scene_tea_house", "7");
    // The item texts are read before showScene returns; the archive arrives later. That is why the
    // lists can be checked here while the indicator is still turning.
    EXPECT_EQ(controller->itemList, (std::vector<std::string> { "teapot" }));
    EXPECT_EQ(controller->itemKeyNameList, (std::vector<std::string> { "teapot_gold" }));
    EXPECT_TRUE(controller->activityIndicator->isAnimating());
    EXPECT_EQ(controller->view()->subviews().front(), recording->view()); // behind everything
    // The recorded type is the last thing initializeScene stores, so once it is there the root and
    // clips are too.
    ASSERT_TRUE(loop().runUntil([&] { return !recording->types.empty(); }, 20)) << "the scene did not load";
    ASSERT_NE(recording->root, nullptr);
    EXPECT_FALSE(recording->clips.empty());
    // The screen has to switch the clips on for taps; a clip that is off posts nothing when
    // tapped.
    for (const auto& clip : recording->clips)
        EXPECT_TRUE(clip->isClipInteractionEnabled());
    EXPECT_EQ(recording->types, (std::vector<int> { ISceneViewerScene::kNormalScene }));
    EXPECT_EQ(recording->view()->frame(), (Rect { 0, -56, 1024, 647 }));
    EXPECT_FALSE(controller->activityIndicator->isAnimating());
}

// Nothing was written for this scene, so both the item texts and the archive are missing. The
// screen has to end in a resting state: no items, no scene handed over and the indicator stopped.
TEST_F(SceneViewerServerTest, AMissingArchiveOnlyStopsTheIndicator)
{
    auto controller = std::make_shared<SceneViewController>();
    auto recording = std::make_shared<RecordingScene>();
    controller->setScene(recording);
    controller->showScene("scene_nowhere", "1");
    EXPECT_TRUE(controller->itemList.empty());
    ASSERT_TRUE(loop().runUntil([&] { return !controller->activityIndicator->isAnimating(); }, 20));
    EXPECT_TRUE(recording->types.empty());
}

// The name contains a path part, so showScene gives up before it starts a load. The indicator is
// checked without running the loop, which shows that it isn't left waiting for an answer, and no
// archive may appear beside the intended folder.
TEST_F(SceneViewerServerTest, ARefusedSceneNameReadsNothingAndLoadsNothing)
{
    auto controller = std::make_shared<SceneViewController>();
    auto recording = std::make_shared<RecordingScene>();
    controller->setScene(recording);
    controller->showScene("../outside", "1");
    EXPECT_FALSE(controller->activityIndicator->isAnimating());
    EXPECT_TRUE(controller->itemList.empty());
    EXPECT_FALSE(std::filesystem::exists(m_home.root() / "outside.zip"));
}

} // namespace
} // namespace tessaly::test
