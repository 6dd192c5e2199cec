// A scene archive from the local content server, through the network controller.

#include "AssetFixture.h"
#include "RecordingSceneDelegate.h"

#include "AssetManager/SceneAssetManager.h"
#include "DemoScenes.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefaults.h"
#include "server/NetController/NetController.h"
#include "server/ServerSession.h"
#include "support/DevServerFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly::test {
namespace {

// Runs one scene archive through the real session, network controller and stream manager against
// the local content server; only the popups and the scene delegate are recording doubles.
class SceneNetworkTests : public DevServerFixture {
protected:
    void SetUp() override
    {
        DevServerFixture::SetUp();
        ServerServices services;
        services.popups = m_popups;
        // The session receives the controller here, ahead of the NetController::instance() calls
        // in set-up, the test and tear-down.
        m_serverSession.emplace(
            ServerSession::Parts { .net = std::make_shared<NetController>(), .services = services });
        // These values must be in place before the environment file is requested below, since
        // local_plist_url carries the running server's own address.
        m_resources.setInfo(
            Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", server().environmentUrl() },
                { "CFBundleVersion", "1.2.5" }, { "CFBundleIdentifier", "com.tessaly.game" } }));
        NetController::instance()->getEnvironmentConfigFile();
    }
    void TearDown() override
    {
        // Users go before what they use: the scene manager holds a pointer to m_world, which is
        // built on m_manager, and requests are cancelled while the session that was given the
        // controller still exists.
        m_scenes.reset();
        m_manager.reset();
        NetController::instance()->cancelAllRequests();
        m_serverSession.reset();
        DevServerFixture::TearDown();
    }
    // Updates the stream manager on every check, so m_manager must be created before the first
    // call. Returns false if the condition does not hold within the bound of 20.
    bool pumpUntil(const std::function<bool()>& done)
    {
        return loop().runUntil(
            [&] {
                m_manager->update();
                return done();
            },
            20);
    }

    ConsoleCapture m_console;
    TempHome m_home;
    ScopedResources m_resources;
    std::shared_ptr<RecordingPopupPresenter> m_popups = std::make_shared<RecordingPopupPresenter>();
    std::unique_ptr<ResourceStreamManager> m_manager;
    // Built from m_manager, so it must stay declared below it; members are initialised in
    // declaration order.
    ManagerHolder m_world { m_manager };
    std::shared_ptr<SceneAssetManager> m_scenes;

private:
    std::optional<ServerSession> m_serverSession;
};

TEST_F(SceneNetworkTests, TheDemoSceneArrivesFromTheLocalServer)
{
    const std::string scene = "scene_tea_house";
    const std::string key = content::DemoScenes::archiveKey(scene);
    m_manager = std::make_unique<ResourceStreamManager>();
    m_manager->initialize();
    // The scene is requested only once the catalogue lists its key; if that never happens, the
    // server's output is printed with the failure.
    ASSERT_TRUE(pumpUntil([&] { return m_manager->isInCatalog(key); })) << server().serverOutput();

    m_scenes = SceneAssetManager::create();
    m_scenes->setWorld(&m_world);
    auto waiter = std::make_shared<RecordingSceneDelegate>();
    m_scenes->getSceneAssetsWithUrl(key, scene, true, waiter);
    // Waiting for either outcome ends the wait on a failure too, and the next check then tells the
    // two apart.
    ASSERT_TRUE(pumpUntil([&] { return waiter->loaded + waiter->failed > 0; }));
    EXPECT_EQ(waiter->loaded, 1);
    auto logged = server().requestsTo("/cdn/catalog/" + key);
    ASSERT_TRUE(logged.ok());
    EXPECT_EQ(logged->size(), 1u);
    // After the load, the defaults entry scene_tea_house_Key2 must hold the full address,
    // catalogue base plus key.
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey(scene + "_Key2"),
        NetController::instance()->getCDNCatalogURL() + key);
    for (const auto& file : content::DemoScenes::sceneFiles(scene)) {
        auto data = m_scenes->getDataFromSceneAssetFile(scene, file.name);
        ASSERT_TRUE(data) << file.name;
        EXPECT_EQ(std::string(data->begin(), data->end()), file.bytes) << file.name;
    }
    m_scenes->removeDelegateForScene(waiter.get(), scene);
}

} // namespace
} // namespace tessaly::test
