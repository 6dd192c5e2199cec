// Pictures, scene archives and building art through the world's stream manager, against the
// local content server, with its fault injection for downloads that fail and later succeed.
#include "PipelineFixture.h"
#include "src/AssetManager/RecordingSceneDelegate.h"

#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceLoadMediator.h"
#include "DemoBuildingArt.h"
#include "DemoGround.h"
#include "DemoScenes.h"
#include "GardenRenderer.h"
#include "GardenScene.h"
#include "bldManager/BldManager.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

namespace tessaly::test {
namespace {

// Runs pictures, scene archives and building art through the world's stream manager and checks
// what arrives, how often the server was asked and which status the key ends in. Failures are set
// up on the server before the first request, then the tests draw frames until a status appears and
// move the manual clock past the back-off. The request counts tie the steps together, since each
// injected failure uses up one download.
class PipelineStream : public PipelineFixture {
protected:
    // Fails the next `times` downloads of the key with 503.
    void failNext(const std::string& key, int times)
    {
        // The fault is bound to the path the stream manager itself would ask for, so other
        // downloads are untouched, and it stops applying after the given number of requests.
        auto added = server().addFault(
            { { "kind", "status" }, { "status", 503 }, { "path", pathOf(key) }, { "times", times } });
        ASSERT_TRUE(added.ok()) << added.error();
    }
    std::int32_t statusOf(const std::string& key)
    {
        auto descriptor = manager().descriptorFor(key);
        // -1 means that the manager holds no descriptor for the key; the building test waits for
        // it to see a failed key dropped.
        return descriptor ? descriptor->getStatus() : -1;
    }
};

TEST_F(PipelineStream, AMediatorPictureAndASceneArchiveArriveThroughTheWorldsStreamManager)
{
    const std::string picture = content::DemoGround::kKeys[0];
    auto view = std::make_shared<ImageView>();
    // The view starts hidden, so the later check shows that the delivery itself made it visible.
    view->setHidden(true);
    m_world->getResourceLoadMediator()->streamToImageView(picture, view, false);
    ASSERT_TRUE(drawUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(view->image()->pixelWidth(), content::DemoGround::kWidth);
    EXPECT_EQ(view->image()->pixelHeight(), content::DemoGround::kHeight);
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(statusOf(picture), ResourceLoadDescriptor::LOADED) << "asked of the world's manager";
    EXPECT_EQ(requestsTo(picture), 1u);

    const std::string scene = "scene_tea_house";
    const std::string key = content::DemoScenes::archiveKey(scene);
    auto waiter = std::make_shared<RecordingSceneDelegate>();
    m_scenes->getSceneAssetsWithUrl(key, scene, true, waiter);
    // An answer alone is not enough: the files are read only once no unpacking runs any more.
    ASSERT_TRUE(drawUntil([&] { return waiter->answers() > 0 && m_scenes->runningUnpacks() == 0; }));
    EXPECT_EQ(waiter->loaded, 1);
    EXPECT_EQ(requestsTo(key), 1u);
    for (const auto& file : content::DemoScenes::sceneFiles(scene)) {
        auto data = m_scenes->getDataFromSceneAssetFile(scene, file.name);
        ASSERT_TRUE(data) << file.name;
        EXPECT_EQ(std::string(data->begin(), data->end()), file.bytes) << file.name;
    }
    // The scene manager belongs to the fixture and outlives this local waiter, so the waiter is
    // taken out before it goes.
    m_scenes->removeDelegateForScene(waiter.get(), scene);
}

TEST_F(PipelineStream, ABuildingWhoseArtFailedToDownloadIsDrawnOnceALaterRequestLoadsIt)
{
    const std::string art = content::DemoBuildingArt::assetKey("bld_pagoda");
    // Two failures use up both tries of the building's request, which leaves the third download to
    // succeed.
    failNext(art, 2);
    isoview::GardenScene garden;
    garden.gridWidth = 6;
    garden.gridHeight = 6;
    isoview::SceneBuilding pagoda;
    pagoda.art = art;
    pagoda.key = "pagoda";
    pagoda.width = 2;
    pagoda.height = 2;
    pagoda.x = 1;
    pagoda.z = 1;
    garden.buildings.push_back(pagoda);
    isoview::buildGarden(*m_world, garden);
    BuildingController* first = m_world->buildingControllers().front().get();

    // Class 2 has two tries: the first fails, the second follows after a second of back-off.
    ASSERT_TRUE(drawUntil([&] { return statusOf(art) == ResourceLoadDescriptor::RETRY; }));
    // The retry waits on the manual clock, so the second try becomes due only when the test moves
    // the time on.
    advance(1);
    ASSERT_TRUE(drawUntil([&] { return statusOf(art) == -1; })) << "the failed key is forgotten";
    EXPECT_FALSE(first->getView()->isArtReady());
    EXPECT_EQ(manager().getBldManager().cachedArtCount(), 0u) << "no entry without art is kept";
    EXPECT_EQ(requestsTo(art), 2u);

    // The player places another of the same kind: its request loads the art for both.
    auto record = std::make_shared<MuseumDecorationVO>();
    record->m_x = 4;
    record->m_z = 4;
    // The second building shares the first one's definition and with it the asset key, so a single
    // download can serve both.
    BuildingController* second = m_world->createBuilding(first->staticData(), record, nullptr, 1);
    second->getView()->addState(0, first->staticData());
    second->getView()->setState(0, false);
    ASSERT_TRUE(drawUntil([&] { return second->getView()->isArtReady(); }));
    // Nothing is asked again on behalf of the first building; it must become ready through the
    // load that the second one started.
    ASSERT_TRUE(drawUntil([&] { return first->getView()->isArtReady(); })) << "the first building is drawn again";
    EXPECT_EQ(requestsTo(art), 3u);
}

TEST_F(PipelineStream, ASceneWhosePrefetchFailedLoadsWhenThePlayerOpensIt)
{
    const std::string scene = "scene_lotus_pond";
    const std::string key = content::DemoScenes::archiveKey(scene);
    // The prefetch takes the first failure and the opening's first try the second, so the
    // opening's retry succeeds: 1 + 1 + 1 makes the three requests counted at the end.
    failNext(key, 2);
    // Background prefetch: class 3, one try.
    m_scenes->getSceneAssetsWithUrl(key, scene, true, false);
    // Unlike the building's art, the failed archive keeps its descriptor. Waiting for idle as well
    // lets the failure be announced before the pending count is read.
    ASSERT_TRUE(drawUntil([&] { return statusOf(key) == ResourceLoadDescriptor::LOAD_FAILED && streamIdle(); }));
    EXPECT_EQ(m_scenes->pendingCount(), 0u);
    EXPECT_EQ(requestsTo(key), 1u);

    // Opened: raised to class 1, with class 1's tries; the second failure is retried after 1 s.
    auto waiter = std::make_shared<RecordingSceneDelegate>();
    m_scenes->getSceneAssetsWithUrl(key, scene, true, waiter);
    ASSERT_TRUE(drawUntil([&] { return statusOf(key) == ResourceLoadDescriptor::RETRY; }));
    // A failure that will be retried isn't reported, so the waiter hears nothing until the outcome
    // is settled.
    EXPECT_EQ(waiter->answers(), 0);
    advance(1);
    ASSERT_TRUE(drawUntil([&] { return waiter->answers() > 0 && m_scenes->runningUnpacks() == 0; }));
    EXPECT_EQ(waiter->loaded, 1);
    EXPECT_EQ(requestsTo(key), 3u);
    m_scenes->removeDelegateForScene(waiter.get(), scene);
}

} // namespace
} // namespace tessaly::test
