// The start-up jobs of the gateway subsystem, in the order of the start-up phases, against the
// local server with the demo content: the environment and meta data, the bootstrap record, the
// asset catalogue (the texts stream through it), the text store, the decoration texts and the
// stories. Each must report to the start-up exactly once. Then the player buys a decoration.

#include "AssetManager/ResourceStreamManager.h"
#include "foundation/FakeReachability.h"
#include "foundation/FileUtils.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"
#include "foundation/Reachability.h"
#include "hog/scene/HOGStartup.h"
#include "server/Backend/DataManager.h"
#include "server/Logger/TraceLog.h"
#include "server/NetController/NetController.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/StartupDone.h"
#include "server/boot/TextCache.h"
#include "server/fakes/RecordingGameServices.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "server/fakes/RecordingServices.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelRegistration.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/QuestProgressIntake.h"
#include "server/player/UserInfoAction.h"
#include "server/player/UserModel.h"
#include "server/player/VezPartnerReporter.h"
#include "server/texts/TextStorePanelTexts.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/MissionVO.h"
#include "src/server/ScopedEnvironment.h"
#include "support/ConsoleCapture.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace tessaly::test {
namespace {

// Records the outcome of an action with its id. The tests wait until either list has an entry, so
// a failure ends the wait at once instead of using up the whole time limit.
class CompletionLog : public ActionManagerDelegate {
public:
    void executionCompletedWithActionId(int actionId, const Value& object) override
    {
        completed.emplace_back(actionId, object);
    }
    bool executionFailedWithActionId(int actionId, const Value& object) override
    {
        failed.emplace_back(actionId, object);
        return false;
    }
    std::vector<std::pair<int, Value>> completed;
    std::vector<std::pair<int, Value>> failed;
};

class BootTests : public DevServerFixture {
protected:
    void SetUp() override
    {
        // The base class comes first because the bundle below needs the local server's environment
        // URL.
        DevServerFixture::SetUp();
        TraceLogInit(kTraceVerb, false, nullptr, 50, 3);
        // Taken before the language folder is changed, so that TearDown can restore what was set
        // earlier.
        m_settings = ProgramSettings::snapshot();
        ProgramSettings::setLanguageFolder("zh_cn/");
        m_bundle = std::make_unique<ScopedBundle>(
            Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", server().environmentUrl() },
                { "CFBundleVersion", "1.2.5" }, { "CFBundleIdentifier", "com.tessaly.game" } }));
        // setShared returns the instance it replaces; TearDown needs it to undo the change for
        // later tests.
        m_previousReachability = Reachability::setShared(std::make_shared<FakeReachability>());

        m_models = std::make_shared<ModelManager>();
        // The models must be registered before the session's services are filled, since the game
        // model is looked up there by its class name.
        registerServerModels(*m_models);
        m_serverSession.emplace(ServerSession::Parts { .models = m_models });
        m_actions = std::make_shared<ActionManager>();
        registerModelActions(*m_actions);
        m_serverSession->objects().actions = m_actions;
        m_net = std::make_shared<NetController>();
        // The data manager gets the network controller here. The link in the other direction is
        // made in the first start-up job, by setBackEndServiceManager.
        m_data = std::make_shared<DataManager>(m_net);
        m_serverSession->objects().net = m_net;
        m_serverSession->objects().data = m_data;
        m_serverSession->objects().texts = std::make_shared<UITextManager>();

        ServerServices services;
        services.popups = m_popups;
        services.gameModel = m_models->getModelAs<GameModel>(GameModel::kClassName);
        services.quests = std::make_shared<QuestProgressIntake>();
        services.texts = std::make_shared<TextStorePanelTexts>();
        services.tracker = std::make_shared<RecordingErrorTracker>();
        services.parameters = std::make_shared<FixedParametersSource>();
        m_serverSession->objects().services = services;
        m_serverSession->objects().gameServices = GameServices { m_screens, std::make_shared<VezPartnerReporter>(),
            std::make_shared<SetStoryQuests>(), std::make_shared<RecordingScenePrefetcher>() };

        m_jobs = std::make_shared<HOGStartup>();
    }

    void TearDown() override
    {
        // Requests are cancelled first, so that no reply comes in while the objects it would reach
        // are being taken down. The rest then goes roughly in the reverse order of SetUp, with the
        // base class last.
        m_net->cancelAllRequests();
        // The model services share ownership of the stream manager, so this reference has to go as
        // well as m_stream before the manager can be destroyed.
        m_serverSession->objects().modelServices.reset();
        m_serverSession->objects().texts.reset();
        m_stream.reset();
        m_serverSession.reset();
        Reachability::setShared(m_previousReachability);
        m_bundle.reset();
        ProgramSettings::restore(m_settings);
        DevServerFixture::TearDown();
    }

    // Serves the network while the game's clock moves in start-up ticks of 0.05 s, pumping the
    // stream manager on each tick as the start-up phases do, until `done` holds (bounded in real
    // time).
    bool tickUntil(const std::function<bool()>& done, double seconds = 20)
    {
        // The stream manager exists only once the asset catalogue job has started, so earlier jobs
        // tick without it. The base class is named because this method hides the one it calls.
        return ManualClockFixture::tickUntil(done, seconds, [this] {
            if (m_stream)
                m_stream->update();
        });
    }

    // Starts one job, handing it its report, and waits for the report.
    void runJob(const std::string& name, const std::function<void(StartupDone)>& start)
    {
        // Counting before the start also covers a job that reports at once, inside its own start
        // call.
        const std::size_t before = m_finished.size();
        // The name is captured by copy, so a second report that comes after runJob has returned
        // would still be recorded properly.
        start(StartupDone([this, name] { m_finished.push_back(name); }));
        // A failed ASSERT leaves only this helper, not the test. That is why the tests ask
        // HasFatalFailure after the helpers before they go on.
        ASSERT_TRUE(tickUntil([&] { return m_finished.size() > before; }))
            << name << " never finished; popups: " << m_popups->popups().size() << "\n"
            << server().serverOutput();
    }

    std::shared_ptr<UserModel> player() { return m_models->getModelAs<UserModel>(UserModel::kClassName); }
    std::shared_ptr<GameModel> game() { return m_models->getModelAs<GameModel>(GameModel::kClassName); }

    // The jobs of the start-up phases 0 to 12 that this subsystem owns or needs (phase 10, the
    // garden's building definitions, belongs to the garden subsystem).
    void startUp()
    {
        // The data manager and the report are both handed over before onDesync is called, so
        // whatever that call sets going finds them in place.
        runJob("environment and meta data", [&](StartupDone done) {
            m_net->setBackEndServiceManager(m_data);
            m_net->reportFirstMetaData(std::move(done));
            m_net->onDesync(false);
        });
        runJob("bootstrap", [&](StartupDone done) { m_jobs->loadBootstrapData(std::move(done)); });
        runJob("asset catalogue", [&](StartupDone done) {
            m_stream = std::make_shared<ResourceStreamManager>();
            // The new manager is published to the session before it is initialized, and from here
            // on tickUntil updates it on each tick.
            m_serverSession->objects().modelServices = ModelServices { m_stream, nullptr, nullptr };
            m_stream->initialize(std::move(done));
        });
        runJob("texts", [&](StartupDone done) { UITextManager::getSharedInstance()->initialize(std::move(done)); });
        runJob("decoration texts", [&](StartupDone done) { m_jobs->loadDecorationTextManager(std::move(done)); });
        runJob("stories", [&](StartupDone done) { m_jobs->loadStoriesData(std::move(done)); });
        // A while longer: no job may report twice.
        advance(1);
        // The condition never holds, so this just keeps serving for 0.3 s of real time. A job that
        // reported twice would add an entry to m_finished, which the test compares as a whole.
        tickUntil([] { return false; }, 0.3);
    }

    // The start-up jobs up to the bootstrap: the player's record is then in the models.
    void startUpToTheBootstrap()
    {
        // Leaves out the asset catalogue, so m_stream stays null in the tests that use this
        // shorter start.
        runJob("environment and meta data", [&](StartupDone done) {
            m_net->setBackEndServiceManager(m_data);
            m_net->reportFirstMetaData(std::move(done));
            m_net->onDesync(false);
        });
        runJob("bootstrap", [&](StartupDone done) { m_jobs->loadBootstrapData(std::move(done)); });
    }

    // The demo bootstrap reply with the game rules' text version set to `version`.
    void useTextVersion(int version)
    {
        // Exceptions are switched off for the parse: bad or missing JSON gives a discarded value,
        // which the is_object check then catches.
        std::ifstream in(DevServerProcess::demoContentFolder() / "replies" / "bootstrap.load.json");
        auto reply = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(reply.is_object());
        // Only the version changes; the rest of the demo reply stays, so the bootstrap still loads
        // the same player and content.
        reply["dataVO"]["game_rules"]["xml_version"] = version;
        ASSERT_TRUE(server().writeReply("bootstrap.load", reply.dump()).ok());
    }

    static std::string contentsOf(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::vector<std::string> entriesOf(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        // With an error code a missing folder gives an empty list instead of an exception. The
        // names are sorted because directory order is unspecified.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ConsoleCapture m_console;
    TempHome m_home;
    ScopedDevice m_device;
    std::unique_ptr<ScopedBundle> m_bundle;
    std::shared_ptr<RecordingPopupPresenter> m_popups = std::make_shared<RecordingPopupPresenter>();
    std::shared_ptr<RecordingGameScreens> m_screens = std::make_shared<RecordingGameScreens>();
    std::shared_ptr<ModelManager> m_models;
    std::shared_ptr<ActionManager> m_actions;
    std::shared_ptr<NetController> m_net;
    std::shared_ptr<DataManager> m_data;
    std::shared_ptr<ResourceStreamManager> m_stream;
    std::shared_ptr<HOGStartup> m_jobs;
    std::vector<std::string> m_finished; // the job of each report, in the order they came

private:
    ProgramSettings::Snapshot m_settings;
    std::shared_ptr<Reachability> m_previousReachability;
    // Optional, because the session is created in SetUp once the models exist and must end in
    // TearDown while the base fixture is still up.
    std::optional<ServerSession> m_serverSession;
};

TEST_F(BootTests, TheStartUpJobsLoadTheDemoPlayerAndAPurchaseFollows)
{
    startUp();
    // The checks below read models that a failed start-up may have left empty, so the test stops
    // here instead.
    if (HasFatalFailure())
        return;
    // Comparing the whole list checks the order of the jobs and also that each reported exactly
    // once.
    EXPECT_EQ(m_finished,
        (std::vector<std::string> {
            "environment and meta data", "bootstrap", "asset catalogue", "texts", "decoration texts", "stories" }));
    EXPECT_TRUE(m_popups->popups().empty());

    // The game model and the player model hold the demo player.
    auto g = game();
    EXPECT_EQ(g->levelDefinitionArray.size(), 20u);
    ASSERT_NE(g->gameRules, nullptr);
    EXPECT_TRUE(g->gameRules->m_featured_chapters_enabled);
    EXPECT_NE(g->getDecorationWithDid(1001), nullptr);
    EXPECT_EQ(g->getTitleOfDecoration("deco_stone_lantern"), "石灯笼");
    EXPECT_EQ(g->m_currentServerTime > 0, true);
    auto p = player();
    EXPECT_EQ(p->userId(), "10001");
    EXPECT_EQ(p->playID(), "TS10001");
    EXPECT_EQ(p->gardenName(), "晨曦花园");
    EXPECT_EQ(p->xp(), 350);
    EXPECT_EQ(p->level(), 3);
    EXPECT_EQ(p->energy(), 20);
    EXPECT_EQ(p->maxEnergy(), 26);
    EXPECT_EQ(p->ingameCash(), 5000);
    EXPECT_EQ(p->realCash(), 50);
    EXPECT_EQ(p->reputation(), 30);
    ASSERT_TRUE(p->museumDecorations());
    EXPECT_EQ(p->museumDecorations()->size(), 9u); // with the 10 x 10 expansion and the time machine
    // Two stored wonders and the pagoda at its last stage among them.
    EXPECT_EQ(p->getAllInventoryData()->size(), 5u);
    EXPECT_EQ(p->getScaledRealCash(5), 5);

    // Chinese texts by key, and the game-rule texts copied.
    EXPECT_EQ(UITextManager::getPanelTextByKey("1", "DataManager"), "提示");
    EXPECT_EQ(UITextManager::getUITextByKey("body", "SkipScenePopup"),
        "你上次有一个场景没有完成。要重新开始这个场景吗？这次不再消耗体力。");
    EXPECT_EQ(UITextManager::getMissionTextByKey("mission_tea_house_morning.title"), "茶馆清晨");
    EXPECT_EQ(g->gameRules->likeString, "获赞");

    // The mission model: the chapters, the blitz missions and the next mission to unlock.
    auto missions = m_models->getModelAs<HOGModel>(HOGModel::kClassName);
    EXPECT_EQ(missions->_stories().size(), 5u);
    EXPECT_EQ(missions->_blitzMissions().size(), 2u);
    ASSERT_NE(g->nextMissionToBeUnlocked, nullptr);
    EXPECT_EQ(g->nextMissionToBeUnlocked->mid, "1003");

    // A purchase lowers the silver and announces it once; the next user record agrees.
    int silverPosts = 0;
    auto silverToken = NotificationCenter::defaultCenter().observe(
        p->getNotificationNameFromProperties("ingameCash#"), nullptr, [&](const Notification&) { ++silverPosts; });
    auto buyer = std::make_shared<CompletionLog>();
    // Buys the decoration with did 1001 for the garden spot 8, 8. The player starts with 5000
    // silver and ends with 4850, so it costs 150.
    m_actions->execute<HOGShopBuyItemDataAction>(
        7001, buyer, { .kind = PurchaseKind::Building, .itemId = "1001", .locX = "8", .locY = "8" });
    ASSERT_TRUE(tickUntil([&] { return !buyer->completed.empty() || !buyer->failed.empty(); }));
    ASSERT_EQ(buyer->completed.size(), 1u);
    EXPECT_EQ(p->ingameCash(), 4850);
    // One purchase must post one change, although the player model is updated from a server reply.
    EXPECT_EQ(silverPosts, 1);
    auto sent = server().requestsFor("shop.buyItems");
    ASSERT_TRUE(sent.ok());
    ASSERT_EQ(sent->size(), 1u);
    // The comparison covers the type as well as the value: a number sent in place of one of these
    // strings would fail it.
    EXPECT_EQ((*sent)[0]["arguments"], nlohmann::json::parse(R"(["1", "1001", "1", "8", "8", "store", ""])"));

    // Fetches the player again to compare the client's own figures with the server's. The silver
    // stays at 4850, and the experience has gone from 350 to 355.
    auto refresh = std::make_shared<CompletionLog>();
    m_actions->execute<UserInfoAction>(5, refresh);
    ASSERT_TRUE(tickUntil([&] { return !refresh->completed.empty() || !refresh->failed.empty(); }));
    ASSERT_EQ(refresh->completed.size(), 1u);
    EXPECT_EQ(p->ingameCash(), 4850);
    EXPECT_EQ(p->xp(), 355);
    EXPECT_EQ(silverPosts, 2); // the refresh sets the silver again
    EXPECT_TRUE(m_popups->popups().empty());
}

TEST_F(BootTests, ThePurchaseWhoseReplyIsCutIsSentOnceAndTheServersSilverFollows)
{
    startUpToTheBootstrap();
    if (HasFatalFailure())
        return;
    auto p = player();
    ASSERT_EQ(p->ingameCash(), 5000);

    // The server applies the purchase; its reply breaks off on the way.
    ASSERT_TRUE(server().addFault({ { "kind", "truncate" }, { "command", "shop.buyItems" }, { "times", 1 } }).ok());
    auto buyer = std::make_shared<CompletionLog>();
    m_actions->execute<HOGShopBuyItemDataAction>(
        7001, buyer, { .kind = PurchaseKind::Building, .itemId = "1001", .locX = "8", .locY = "8" });
    // The client sees a failure although the server has already taken the silver, so the action
    // has to end in the failed list and never in the completed one.
    ASSERT_TRUE(tickUntil([&] { return !buyer->completed.empty() || !buyer->failed.empty(); }));
    EXPECT_TRUE(buyer->completed.empty());
    ASSERT_EQ(buyer->failed.size(), 1u);
    EXPECT_EQ(buyer->failed[0].first, 7001);

    // The player record is fetched again and shows what the server charged.
    ASSERT_TRUE(tickUntil([&] { return p->ingameCash() == 4850; })) << p->ingameCash();
    auto buys = server().requestsFor("shop.buyItems");
    ASSERT_TRUE(buys.ok());
    // A purchase must not be repeated after a broken reply, since the server may have applied it.
    // A second send would charge another 150 and leave 4700.
    EXPECT_EQ(buys->size(), 1u);
    auto refreshes = server().requestsFor("user.getVO");
    ASSERT_TRUE(refreshes.ok());
    EXPECT_EQ(refreshes->size(), 1u);
    auto state = server().playerState();
    ASSERT_TRUE(state.ok());
    // The server may hold the amount as a string or as a number. dump would put quotes around a
    // string, so that case is read with get instead.
    EXPECT_EQ(std::to_string(p->ingameCash()),
        (*state)["user"]["ingame_cash"].is_string() ? (*state)["user"]["ingame_cash"].get<std::string>()
                                                    : (*state)["user"]["ingame_cash"].dump());
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::ServiceCallError), 0u);

    // A read under the same fault is still sent three times in all.
    ASSERT_TRUE(server().clearLog().ok());
    // Two cut replies use up the first two attempts and the third gets through. Reading changes
    // nothing on the server, so unlike the purchase it may be repeated, and the caller sees one
    // completion and no popup.
    ASSERT_TRUE(server().addFault({ { "kind", "truncate" }, { "command", "user.getVO" }, { "times", 2 } }).ok());
    auto refresh = std::make_shared<CompletionLog>();
    m_actions->execute<UserInfoAction>(5, refresh);
    ASSERT_TRUE(tickUntil([&] { return !refresh->completed.empty() || !refresh->failed.empty(); }));
    EXPECT_EQ(refresh->completed.size(), 1u);
    refreshes = server().requestsFor("user.getVO");
    ASSERT_TRUE(refreshes.ok());
    EXPECT_EQ(refreshes->size(), 3u);
    EXPECT_EQ(p->ingameCash(), 4850);
    EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::ServiceCallError), 0u);
}

TEST_F(BootTests, TheBootstrapKeepsOrDiscardsTheCachedTextsByTheirVersion)
{
    // Runs once for the whole test; only the bootstrap is repeated for each step, against a reply
    // with another version.
    runJob("environment and meta data", [&](StartupDone done) {
        m_net->setBackEndServiceManager(m_data);
        m_net->reportFirstMetaData(std::move(done));
        m_net->onDesync(false);
    });
    const TextCache cache = TextCache::current();
    const auto folder = cache.getCacheDirectoryName();
    const auto text = folder / "_cdn_catalog_xml_zh_cn_text_manager_ui.xml";
    // The picture shares the cache folder with the texts and must survive every step, which shows
    // that a new version discards texts and not the whole folder.
    const auto picture = folder / "_cdn_img_flower.png";
    ASSERT_TRUE(createFolder(folder).ok());
    ASSERT_TRUE(writeFileAtomically(picture, "png").ok());

    // recorded is the name of the single entry expected in the version folder after the step, and
    // textKept tells whether the cached text is still there.
    struct Step {
        const char* name;
        int version;
        bool removeMarker;
        bool textKept;
        const char* recorded;
    };
    // The steps build on each other, so their order matters. The marker goes 3, 3, 4, stays at 4
    // when version 2 arrives, and becomes 5 after it was removed. In that last step the text
    // survives although 5 is newer than 4, because without a marker there is nothing to compare
    // with.
    const Step steps[] = {
        { "no marker yet: the version is recorded, nothing deleted", 3, false, true, "3" },
        { "the same version keeps the cache", 3, false, true, "3" },
        { "a newer version discards the cached texts once", 4, false, false, "4" },
        { "an older version changes nothing", 2, false, true, "4" },
        { "a lost marker counts as a first start", 5, true, true, "5" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Written anew for each step, since the step with version 4 deletes it.
        ASSERT_TRUE(writeFileAtomically(text, "cached texts").ok());
        if (step.removeMarker)
            std::filesystem::remove_all(cache.versionFolder());
        useTextVersion(step.version);
        if (HasFatalFailure())
            return;
        runJob("bootstrap", [&](StartupDone done) { m_jobs->loadBootstrapData(std::move(done)); });
        if (HasFatalFailure())
            return;
        // The game rules take the number the server sent even when it is older, as with 2, while
        // the marker on disk keeps the 4.
        EXPECT_EQ(game()->gameRules->xmlVersion, step.version);
        EXPECT_EQ(std::filesystem::exists(text), step.textKept);
        EXPECT_TRUE(std::filesystem::exists(picture));
        // Exactly one entry is expected, so recording a new version must also remove the marker of
        // the previous one.
        EXPECT_EQ(entriesOf(cache.versionFolder()), (std::vector<std::string> { step.recorded }));
    }
    EXPECT_TRUE(m_popups->popups().empty());
}

TEST_F(BootTests, LocalContentModeReplacesTheCachedTextsWithTheBundledCopies)
{
    // The environment asks for local content; the application's resources hold the texts.
    ASSERT_TRUE(
        writeFileAtomically(server().contentFolder() / "devserver.json", R"({"environment": {"readLocal": true}})")
            .ok());
    const auto resources = uniqueTempFolder("tessaly-boot-bundle");
    const auto demoBundle = DevServerProcess::demoContentFolder() / "bundle";
    // The catalogue and all text resources of the language; the same list later gives the files
    // and the file count expected in the cache.
    std::vector<std::string> bundled { TextCache::kCatalogFileName };
    for (const std::string& name : TextCache::resourceNames("zh_cn/"))
        bundled.push_back(name);
    for (const std::string& name : bundled)
        std::filesystem::copy_file(demoBundle / name, resources / name);
    // This bundle takes the place of the one from SetUp, so it has to repeat those values, above
    // all the URL of the local server.
    ASSERT_TRUE(PropertyList::writeFile(resources / "Info.plist",
        Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", server().environmentUrl() },
            { "CFBundleVersion", "1.2.5" }, { "CFBundleIdentifier", "com.tessaly.game" } }),
        PropertyList::Format::Xml)
                    .ok());
    auto previousBundle = Bundle::install(std::make_shared<Bundle>(resources));

    const TextCache cache = TextCache::current();
    const auto folder = cache.getCacheDirectoryName();
    ASSERT_TRUE(createFolder(folder).ok());
    // Two leftovers that test different things: this one has a bundled counterpart and must be
    // overwritten, while the other has none and must be deleted.
    const auto ui = folder / "_cdn_catalog_xml_zh_cn_text_manager_ui.xml";
    const auto stale = folder / "_cdn_catalog_xml_old_texts.xml";
    ASSERT_TRUE(writeFileAtomically(ui, "stale texts").ok());
    ASSERT_TRUE(writeFileAtomically(stale, "stale texts").ok());

    startUpToTheBootstrap();
    // The previous bundle is put back and the folder removed before the failure check, so an early
    // return cannot leave the test's bundle installed for later tests.
    Bundle::install(previousBundle);
    std::filesystem::remove_all(resources);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(m_net->readLocal());
    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const std::string& name : bundled) {
        SCOPED_TRACE(name);
        // A cached file is named after its resource with "_cdn_" in front, and its bytes must
        // equal those of the bundled copy.
        EXPECT_EQ(contentsOf(folder / ("_cdn_" + name)), contentsOf(demoBundle / name));
    }
    // Equal counts show that nothing but the bundled files is left in the cache folder.
    EXPECT_EQ(entriesOf(folder).size(), bundled.size());
    EXPECT_FALSE(std::filesystem::exists(cache.versionFolder())); // no version bookkeeping in this mode
}

} // namespace
} // namespace tessaly::test
