/*
 * Follows a scene from request to unpacked files: the archive comes through the stream manager or
 * from the bundled resources, is unpacked into the scene cache and marked complete, and the
 * delegate is answered in a later turn. What is on disk, the saved source and a marker file decide
 * whether a new launch has to download again. The fake downloader, manual clock and loop are
 * shared by the managers of a test, so tests step each stage by hand or drain until a condition
 * holds. Further tests cover prefetch chains, refused names and archives, and the bounded memory
 * cache of scene files.
 */
#include "SceneFixture.h"

#include "AssetManager/ImageCache.h"
#include "AssetManager/ResourceLoadDescriptor.h"
#include "foundation/FileUtils.h"
#include "foundation/UserDefaults.h"
#include "support/ScopedManualRunLoop.h"
#include "ui/ResourcePaths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;
using Reply = FakeContentDownloader::Reply;

class SceneAssetManagerTests : public SceneFixture {
protected:
    void SetUp() override { makeSceneManagers(); }

    // Asks for a scene the way a player's opening does, which the tests see as class 1. The caller
    // keeps the returned delegate to read its tallies.
    std::shared_ptr<RecordingSceneDelegate> request(const std::string& scene)
    {
        auto delegate = std::make_shared<RecordingSceneDelegate>();
        m_scenes->getSceneAssetsWithUrl(keyOf(scene), scene, false, delegate);
        return delegate;
    }
    // The source is kept in the user defaults under the scene's name plus a suffix, so it survives
    // a relaunch; an absent value means that no source was saved.
    std::optional<std::string> savedSource(const std::string& scene) const
    {
        return UserDefaults::standardUserDefaults()->stringForKey(scene + SceneAssetManager::kSourceKeySuffix);
    }
    // A new launch: fresh managers over the same home.
    void relaunch()
    {
        // Work still under way is finished first, then the scene manager goes before the stream
        // manager it uses. The fake downloader and the home stay, so files, saved sources and
        // request counts carry over, while what the managers held in memory is gone.
        drain();
        m_scenes.reset();
        m_manager.reset();
        makeManager({ { keyOf(kTeaHouse), "1" }, { keyOf(kLotusPond), "1" }, { keyOf(kSilkMarket), "1" } });
        m_scenes = SceneAssetManager::create();
        m_scenes->setWorld(&m_world);
    }
};

TEST_F(SceneAssetManagerTests, AFirstRequestDownloadsUnpacksAndAnswersOnce)
{
    auto delegate = request(kTeaHouse);
    EXPECT_EQ(m_manager->descriptorFor(keyOf(kTeaHouse))->getClassification(), 1);
    EXPECT_EQ(m_scenes->pendingScene(kTeaHouse)->state.load(), SceneContext::Requested);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    // One more turn gives a second answer the chance to show up before the tallies are checked.
    loop().pump();
    EXPECT_EQ(delegate->loaded, 1);
    EXPECT_EQ(delegate->failed, 0);
    EXPECT_EQ(m_net->requestCount(addressOf(kTeaHouse)), 1u);
    EXPECT_EQ(m_scenes->pendingCount(), 0u);
    EXPECT_TRUE(fileExists(sceneCache() / "scene_tea_house.zip"));
    // The marker lies in the scene's cache folder, and the scene counts as cached only with it, as
    // AFolderWithoutItsMarkerCountsAsAbsent shows.
    EXPECT_TRUE(fileExists(sceneCache() / kTeaHouse / SceneAssetManager::kMarkerName));
    EXPECT_TRUE(m_scenes->isSceneInDiskCache(kTeaHouse));
    EXPECT_EQ(savedSource(kTeaHouse), addressOf(kTeaHouse));
    for (const auto& file : content::DemoScenes::sceneFiles(kTeaHouse)) {
        auto data = m_scenes->getDataFromSceneAssetFile(kTeaHouse, file.name);
        ASSERT_TRUE(data) << file.name;
        EXPECT_EQ(std::string(data->begin(), data->end()), file.bytes) << file.name;
    }
    // A long step of the clock would bring out a late timer that answers again.
    advance(100);
    drain();
    EXPECT_EQ(delegate->answers(), 1);
}

// The shared manager answers on the main loop of its time: a game on a later main loop in the
// same process gets a manager of its own, not one posting to a loop that no longer runs.
TEST_F(SceneAssetManagerTests, TheSharedManagerFollowsTheMainRunLoop)
{
    auto first = SceneAssetManager::sharedInstance();
    EXPECT_EQ(SceneAssetManager::sharedInstance(), first);
    std::weak_ptr<SceneAssetManager> earlier = first;
    // The test's own reference must go, or the earlier manager would stay alive and the expiry
    // below could not be seen.
    first.reset();
    {
        ScopedManualRunLoop later;
        auto second = SceneAssetManager::sharedInstance();
        EXPECT_TRUE(earlier.expired()) << "the manager of the earlier loop is let go";
        EXPECT_EQ(SceneAssetManager::sharedInstance(), second);
    }
}

TEST_F(SceneAssetManagerTests, TheAnswerAlwaysComesInALaterTurn)
{
    auto delegate = request(kTeaHouse);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    m_scenes->removeDelegateForScene(delegate.get(), kTeaHouse);
    auto again = request(kTeaHouse); // now in the disk cache
    // Even with everything on disk the request call returns before its answer, so a caller is not
    // called back in the middle of its own request.
    EXPECT_EQ(again->answers(), 0);
    loop().pump();
    EXPECT_EQ(again->loaded, 1);
}

TEST_F(SceneAssetManagerTests, ANewLaunchWithTheSameSourceNeedsNoDownload)
{
    auto first = request(kTeaHouse);
    ASSERT_TRUE(drain([&] { return first->answers() > 0; }));
    relaunch();
    auto second = request(kTeaHouse);
    ASSERT_TRUE(drain([&] { return second->answers() > 0; }));
    loop().pump();
    EXPECT_EQ(second->loaded, 1);
    m_scenes->removeDelegateForScene(second.get(), kTeaHouse);
    relaunch();
    // This form takes no delegate and returns whether the scene can be used right now: true from
    // the cache here, false while an unpack is running in
    // ARequestDuringTheUnpackIsAnsweredWhenItEnds.
    EXPECT_TRUE(m_scenes->getSceneAssetsWithUrl(keyOf(kTeaHouse), kTeaHouse, false, true))
        << "served from the disk cache";
    // One download serves three launches, because the saved source still equals the address the
    // catalogue gives.
    EXPECT_EQ(m_net->requestCount(addressOf(kTeaHouse)), 1u);
}

TEST_F(SceneAssetManagerTests, AChangedSourceDownloadsAgainUnlessRequestedInThisProcess)
{
    auto first = request(kTeaHouse);
    ASSERT_TRUE(drain([&] { return first->answers() > 0; }));

    // A new launch whose catalogue address differs: the cached copy is stale.
    m_net->catalogBase = "http://cdn.test/content/catalog2/";
    // The address is worked out from the catalogue base, so the archive has to be served again
    // under the new one before the relaunch.
    m_net->files[addressOf(kTeaHouse)] = bytesOf(archiveOf(kTeaHouse));
    relaunch();
    auto second = request(kTeaHouse);
    // The marker goes within the request, before the new download has run, so the outdated copy
    // already counts as absent if its replacement does not arrive.
    EXPECT_FALSE(fileExists(sceneCache() / kTeaHouse / SceneAssetManager::kMarkerName)) << "deleted at once";
    ASSERT_TRUE(drain([&] { return second->answers() > 0; }));
    EXPECT_EQ(second->loaded, 1);
    EXPECT_EQ(m_net->requestCount(addressOf(kTeaHouse)), 1u);
    EXPECT_EQ(savedSource(kTeaHouse), addressOf(kTeaHouse));

    // Within this process the scene was requested already: a further change is ignored.
    m_scenes->removeDelegateForScene(second.get(), kTeaHouse);
    m_net->catalogBase = "http://cdn.test/content/catalog3/";
    // The scene manager is detached while the stream manager is replaced and attached again
    // afterwards. It is the same object as before, so it still knows which scenes were requested;
    // a relaunch would have lost that.
    m_scenes->setWorld(nullptr);
    makeManager({ { keyOf(kTeaHouse), "1" } });
    m_scenes->setWorld(&m_world);
    const std::size_t before = m_net->requests.size();
    EXPECT_TRUE(m_scenes->getSceneAssetsWithUrl(keyOf(kTeaHouse), kTeaHouse, false, true));
    EXPECT_EQ(m_net->requests.size(), before);
    // The saved source keeps naming the second catalogue: ignoring the change also means not
    // recording it, so a later launch can still notice the difference.
    EXPECT_EQ(savedSource(kTeaHouse), "http://cdn.test/content/catalog2/" + keyOf(kTeaHouse));
}

TEST_F(SceneAssetManagerTests, TheBundledSceneIsUnpackedFromTheResourcesInAnyCase)
{
    // Listed in the catalogue and served by the content server, yet taken from the resources.
    const std::string scene = "dizovudavevozedurodev";
    // The name is all lower case here and in mixed case in the next test; both are recognised as
    // the bundled scene.
    const std::string key = keyOf(scene);
    m_resources.write(scene + ".zip", archiveOf(scene));
    m_net->files[m_net->catalogBase + key] = bytesOf(archiveOf(scene));
    // The managers are rebuilt so that the catalogue lists this scene; being in the catalogue
    // would otherwise send it to the server.
    m_scenes.reset();
    makeManager({ { key, "1" } });
    m_scenes = SceneAssetManager::create();
    m_scenes->setWorld(&m_world);
    ASSERT_TRUE(m_manager->isInCatalog(key));

    auto delegate = std::make_shared<RecordingSceneDelegate>();
    m_scenes->getSceneAssetsWithUrl(key, scene, false, delegate);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    EXPECT_EQ(delegate->loaded, 1);
    EXPECT_EQ(m_net->requestCount(m_net->catalogBase + key), 0u);
    EXPECT_EQ(savedSource(scene), SceneAssetManager::kFromBundle);
    // The archive has a top folder named after the scene and is unpacked into a cache folder of
    // the same name, so the name appears twice in the path. The marker sits one level higher,
    // beside the inner folder.
    EXPECT_TRUE(fileExists(sceneCache() / scene / scene / "scene_definition.xml"));
    EXPECT_FALSE(fs::exists(sceneCache() / (scene + ".zip"))) << "nothing downloaded";
}

// The game's own launch installs a main bundle of settings only; the content generator's bundle,
// which carries the tutorial's scene, is a resource folder beside it.
TEST_F(SceneAssetManagerTests, TheBundledSceneIsFoundInAResourceFolderBesideTheMainBundle)
{
    const std::string scene = "DizovudAvevOzedurodev";
    const fs::path folder = m_resources.folder() / "generated";
    fs::create_directories(folder);
    {
        const std::string bytes = archiveOf(scene);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the lookup can open the file.
        std::ofstream(folder / (scene + ".zip"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    const auto previousFolders = ResourcePaths::folders();
    ResourcePaths::addFolder(folder);

    auto delegate = std::make_shared<RecordingSceneDelegate>();
    m_scenes->getSceneAssetsWithUrl("scenes/" + scene + ".zip", scene, false, delegate);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    // The folder list belongs to the whole process; it is put back so that later tests do not find
    // this scene through it.
    ResourcePaths::setFolders(previousFolders);
    EXPECT_EQ(delegate->loaded, 1);
    EXPECT_EQ(delegate->failed, 0);
    EXPECT_EQ(savedSource(scene), SceneAssetManager::kFromBundle);
    EXPECT_TRUE(fileExists(sceneCache() / scene / scene / "scene_definition.xml"));
}

TEST_F(SceneAssetManagerTests, AnUncataloguedSceneMissingFromTheResourcesFails)
{
    auto delegate = std::make_shared<RecordingSceneDelegate>();
    m_scenes->getSceneAssetsWithUrl("scenes/scene_nowhere.zip", "scene_nowhere", false, delegate);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    EXPECT_EQ(delegate->failed, 1);
    // A failed lookup leaves no empty scene folder behind.
    EXPECT_FALSE(fs::exists(sceneCache() / "scene_nowhere"));
    EXPECT_EQ(m_net->requests.size(), 1u) << "only the catalogue was downloaded";
}

TEST_F(SceneAssetManagerTests, APrefetchStillWaitingIsRaisedWhenThePlayerAsks)
{
    // Held replies keep the archive from arriving, so the order of the steps is in the test's
    // hands.
    m_net->hold = true;
    m_scenes->prefetchSceneWithUrls(Value::array(
        { Value::dictionary({ { "url", keyOf(kLotusPond) }, { "sceneName", kLotusPond }, { "useURL", true } }) }));
    auto descriptor = m_manager->descriptorFor(keyOf(kLotusPond));
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->getClassification(), 3);
    EXPECT_EQ(m_manager->waitingCount(3), 1u);
    auto delegate = request(kLotusPond);
    // The request finds the key's existing descriptor and raises it from class 3 to 1. It changes
    // queues instead of being added to a second one, which is why the waiting counts go from 1 and
    // 0 to 0 and 1.
    EXPECT_EQ(descriptor->getClassification(), 1);
    EXPECT_EQ(m_manager->waitingCount(3), 0u);
    EXPECT_EQ(m_manager->waitingCount(1), 1u);
    // The download starts while replies are still held; the hold is lifted before the release so
    // that nothing later gets stuck.
    m_manager->update();
    m_net->hold = false;
    m_net->releaseAll();
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    // 100 s is past the retry delays and the 60 s step of a prefetch chain, so a second download
    // or answer would have shown by then.
    advance(100);
    drain();
    EXPECT_EQ(delegate->loaded, 1);
    EXPECT_EQ(delegate->failed, 0);
    EXPECT_EQ(m_net->requestCount(addressOf(kLotusPond)), 1u);
}

TEST_F(SceneAssetManagerTests, ARequestDuringTheUnpackIsAnsweredWhenItEnds)
{
    auto delegate = request(kSilkMarket);
    m_manager->update(); // the download starts
    loop().pump(); // and ends
    m_manager->update(); // announced: the unpack starts; its end comes back in a later turn
    ASSERT_TRUE(m_scenes->pendingScene(kSilkMarket));
    // The state is compared with at least, not equality, because the unpack may already have moved
    // it on.
    EXPECT_GE(m_scenes->pendingScene(kSilkMarket)->state.load(), SceneContext::ArchivePresent);
    // While the unpack runs the scene is not ready, and asking again must neither start a second
    // download nor add an answer; the counts at the end check both.
    EXPECT_FALSE(m_scenes->getSceneAssetsWithUrl(keyOf(kSilkMarket), kSilkMarket, false, true));
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    advance(1);
    drain();
    EXPECT_EQ(delegate->loaded, 1);
    EXPECT_EQ(delegate->answers(), 1);
    EXPECT_EQ(m_net->requestCount(addressOf(kSilkMarket)), 1u);
}

TEST_F(SceneAssetManagerTests, AFolderWithoutItsMarkerCountsAsAbsent)
{
    // A folder with files but no marker is what an unpack that never finished would leave.
    ASSERT_TRUE(createFolder(sceneCache() / kTeaHouse).ok());
    ASSERT_TRUE(writeFileAtomically(sceneCache() / kTeaHouse / "stale.txt", "left over").ok());
    EXPECT_FALSE(m_scenes->isSceneInDiskCache(kTeaHouse));
    auto delegate = request(kTeaHouse);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    EXPECT_EQ(delegate->loaded, 1);
    // The old folder is cleared before unpacking, not merged with it, so files that are not in the
    // archive do not survive.
    EXPECT_FALSE(fs::exists(sceneCache() / kTeaHouse / "stale.txt"));
    EXPECT_TRUE(m_scenes->isSceneInDiskCache(kTeaHouse));
}

TEST_F(SceneAssetManagerTests, AnswersForAnotherSceneOrAGoneDelegateAreDropped)
{
    auto first = request(kTeaHouse);
    // Only the delegate is taken away. The load goes on, which is why the scene is in the disk
    // cache at the end although nobody was told.
    m_scenes->removeDelegateForScene(first.get(), kTeaHouse);
    auto second = request(kLotusPond);
    ASSERT_TRUE(drain([&] { return second->answers() > 0; }));
    // The second scene's answer may come before the first scene's unpack has ended, so the test
    // waits until nothing is pending.
    drain([&] { return m_scenes->pendingCount() == 0; });
    loop().pump();
    EXPECT_EQ(first->answers(), 0);
    EXPECT_EQ(second->loaded, 1);
    EXPECT_TRUE(m_scenes->isSceneInDiskCache(kTeaHouse)) << "unpacked for later all the same";

    std::weak_ptr<RecordingSceneDelegate> gone;
    {
        // The only reference the test holds dies with this block, before the load has run. The
        // drain below then passes the point where the answer is due, with no delegate there to
        // receive it.
        auto third = request(kSilkMarket);
        gone = third;
    }
    drain([&] { return m_scenes->pendingCount() == 0; });
    loop().pump();
    EXPECT_TRUE(gone.expired());
}

TEST_F(SceneAssetManagerTests, APrefetchThatFailedIsDownloadedAgainWhenThePlayerAsksAndAnsweredOnce)
{
    m_net->script[addressOf(kLotusPond)] = { FakeContentDownloader::Reply::failed() };
    // With these two flags the request is a background one at class 3, which has a single try, so
    // one scripted failure is final.
    m_scenes->getSceneAssetsWithUrl(keyOf(kLotusPond), kLotusPond, true, false);
    m_manager->update(); // the one background try starts
    // The stages are stepped by hand and not drained, because the test needs the moment when the
    // failure is announced but its answer has not yet been delivered.
    loop().runOnce(); // and fails
    ASSERT_EQ(m_manager->descriptorFor(keyOf(kLotusPond))->getStatus(), ResourceLoadDescriptor::LOAD_FAILED);
    m_manager->update(); // announced; the prefetch's own failure answer waits for the next turn
    EXPECT_EQ(m_scenes->pendingCount(), 0u);
    // The player opens the scene before that turn: the request raised to class 1 loads again.
    auto delegate = request(kLotusPond);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    advance(100);
    drain();
    EXPECT_EQ(delegate->loaded, 1);
    EXPECT_EQ(delegate->failed, 0) << "the prefetch's failure is not the player's answer";
    // The failed background try and the player's own download make two; the script was used up by
    // the first, so the second is served.
    EXPECT_EQ(m_net->requestCount(addressOf(kLotusPond)), 2u);
}

TEST_F(SceneAssetManagerTests, ADownloadThatFailsForGoodIsReported)
{
    // With the file gone each try fails, and class 1 has four of them.
    m_net->files.erase(addressOf(kTeaHouse));
    auto delegate = request(kTeaHouse);
    // The steps make the tries due at 0, 1, 3 and 7 s, which gives the four requests counted
    // below.
    for (double step : { 0.0, 1.0, 2.0, 4.0 }) {
        advance(step);
        settle();
    }
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    EXPECT_EQ(delegate->failed, 1);
    EXPECT_EQ(m_scenes->pendingCount(), 0u);
    EXPECT_EQ(m_net->requestCount(addressOf(kTeaHouse)), 4u);
}

TEST_F(SceneAssetManagerTests, ScenesArePrefetchedOneAfterAnother)
{
    auto delegate = request(kTeaHouse); // cached by the time the chain reaches it
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    m_scenes->removeDelegateForScene(delegate.get(), kTeaHouse);
    auto entry = [](const std::string& scene) {
        return Value::dictionary({ { "url", keyOf(scene) }, { "sceneName", scene }, { "useURL", false } });
    };
    // The middle scene is already cached, so the chain shows both delays. Lotus pond is downloaded
    // at the start, tea house is reached at 60 s and costs no download, and silk market starts at
    // 62 s.
    m_scenes->prefetchSceneWithUrls(Value::array({ entry(kLotusPond), entry(kTeaHouse), entry(kSilkMarket) }));
    ASSERT_TRUE(drain([&] { return m_scenes->isSceneInDiskCache(kLotusPond); }));
    EXPECT_EQ(m_manager->descriptorFor(keyOf(kLotusPond))->getClassification(), 3);
    // Lotus pond was downloaded: the next entry follows after 60 s.
    advance(59.9);
    // At 59.9 s the chain must not have moved on; the next 0.1 s completes the 60.
    drain();
    EXPECT_EQ(m_net->requestCount(addressOf(kSilkMarket)), 0u);
    advance(0.1); // tea house, from the disk cache
    drain();
    EXPECT_EQ(m_net->requestCount(addressOf(kTeaHouse)), 1u);
    advance(1.9); // the cached one is followed after 2 s
    drain();
    EXPECT_EQ(m_net->requestCount(addressOf(kSilkMarket)), 0u);
    advance(0.1);
    ASSERT_TRUE(drain([&] { return m_scenes->isSceneInDiskCache(kSilkMarket); }));
    EXPECT_EQ(m_net->requestCount(addressOf(kSilkMarket)), 1u);
    const std::size_t before = m_net->requests.size();
    // An empty list is accepted and starts nothing, and the finished chain has no timer left, so
    // 1000 s bring no further request.
    m_scenes->prefetchSceneWithUrls(Value::array());
    advance(1000);
    drain();
    EXPECT_EQ(m_net->requests.size(), before);
}

TEST_F(SceneAssetManagerTests, NamesFromTheServerThatAreNotPlainFailWithoutTouchingTheDisk)
{
    for (const char* name : { "../outside", "a/b", ".hidden", "..", "", "sp ace" }) {
        auto delegate = std::make_shared<RecordingSceneDelegate>();
        // The key is a valid one, so the refusal can only come from the scene name. It still
        // arrives as a failed answer through the delegate, and each name gets its own.
        m_scenes->getSceneAssetsWithUrl(keyOf(kTeaHouse), name, false, delegate);
        ASSERT_TRUE(drain([&] { return delegate->answers() > 0; })) << name;
        EXPECT_EQ(delegate->failed, 1) << name;
        m_scenes->removeDelegateForScene(delegate.get(), name);
        EXPECT_FALSE(m_scenes->getDataFromSceneAssetFile(name, "scene_definition.xml")) << name;
    }
    // Even the cache folder itself is missing, which shows that the name is checked before
    // anything is created or downloaded.
    EXPECT_FALSE(fs::exists(sceneCache())) << "nothing was written";
    EXPECT_EQ(m_net->requests.size(), 1u) << "only the catalogue";
}

TEST_F(SceneAssetManagerTests, HostileArchivesFailAndWriteNothingOutsideTheSceneCache)
{
    using content::ZipWriter;
    const fs::path absolute = m_home.root() / "evil_absolute.txt";
    // The first name starts in the scene's own folder inside its cache folder, so three steps up
    // would land beside the scene cache. The link row makes a symbolic link and then writes
    // through it. The last row unpacks to 3,145,728 bytes against a limit of 1,048,576.
    const std::vector<std::pair<const char*, std::vector<ZipWriter::Entry>>> cases = {
        { "parent", { { "scene_tea_house/../../../evil.txt", "x" } } },
        { "absolute", { { absolute.string(), "x" } } },
        { "backslash", { { "scene_tea_house\\..\\..\\evil.txt", "x" } } },
        { "link", { { "scene_tea_house/up", "../../..", 0120777 }, { "scene_tea_house/up/evil.txt", "x" } } },
        { "huge", { { "scene_tea_house/huge.bin", std::string(3 << 20, '\0') } } },
    };
    m_scenes->setUnpackLimits({ 1 << 20, 100 });
    for (const auto& [label, entries] : cases) {
        // A scene requested once is remembered by its manager, so each case gets a new one; the
        // limits belong to that manager and have to be set again.
        relaunch();
        m_scenes->setUnpackLimits({ 1 << 20, 100 });
        auto archive = ZipWriter::write(entries);
        ASSERT_TRUE(archive.ok()) << label;
        m_net->files[addressOf(kTeaHouse)] = bytesOf(*archive);
        // All cases share one address and thus one cached download. Without this the earlier
        // archive would be unpacked again in place of the new one.
        ImageCache::sharedImageCache().deleteData(addressOf(kTeaHouse)); // the previous case's download
        auto delegate = request(kTeaHouse);
        ASSERT_TRUE(drain([&] { return delegate->answers() > 0; })) << label;
        EXPECT_EQ(delegate->failed, 1) << label;
        EXPECT_FALSE(fs::exists(sceneCache() / kTeaHouse)) << label << ": the partial unpack is removed";
        EXPECT_FALSE(m_scenes->isSceneInDiskCache(kTeaHouse)) << label;
        // The whole home is searched, not only the places the names aim at, and paths come
        // relative to the root, hence the join for the link check.
        auto everything = enumerateFolder(m_home.root());
        ASSERT_TRUE(everything.ok());
        for (const fs::path& path : *everything) {
            EXPECT_EQ(path.string().find("evil"), std::string::npos) << label << ": " << path;
            EXPECT_FALSE(fs::is_symlink(m_home.root() / path)) << label << ": " << path;
        }
        EXPECT_FALSE(fs::exists(absolute)) << label;
        EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil.txt")) << label;
        // A fresh request later downloads again (the failed copy is not served).
        m_scenes->removeDelegateForScene(delegate.get(), kTeaHouse);
    }
}

TEST_F(SceneAssetManagerTests, SceneFilesAreServedThroughABoundedCache)
{
    auto delegate = request(kTeaHouse);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    const auto files = content::DemoScenes::sceneFiles(kTeaHouse);
    // Within this test the name stands for a lookup of a scene file's expected content, empty when
    // there is no such file, and hides the helper of the same name used elsewhere.
    const auto bytesOf = [&](std::string_view name) {
        for (const auto& file : files) {
            if (file.name == name)
                return file.bytes;
        }
        return std::string();
    };
    const std::string background = bytesOf("bg_0.png"); // the largest
    // The 300 bytes above the background's size leave room for the vase beside it, but not for the
    // vase and the fan together.
    m_scenes->setCacheSizeThreshold(static_cast<std::int64_t>(background.size() + 300));

    ASSERT_TRUE(m_scenes->getDataFromSceneAssetFile(kTeaHouse, "vase_0.png"));
    ASSERT_TRUE(m_scenes->getDataFromSceneAssetFile(kTeaHouse, "fan_0.png"));
    EXPECT_EQ(m_scenes->cachedFileCount(), 2u);
    // Reading the vase again makes the fan the least recently used. When the background arrives,
    // the fan alone has to go: vase and background remain, two files within the bound.
    ASSERT_TRUE(m_scenes->getDataFromSceneAssetFile(kTeaHouse, "vase_0.png")); // most recent now
    ASSERT_TRUE(m_scenes->getDataFromSceneAssetFile(kTeaHouse, "bg_0.png")); // over the bound: the oldest go
    EXPECT_LE(m_scenes->currentCacheSizeInBytes(), m_scenes->cacheThresholdInBytes());
    EXPECT_EQ(m_scenes->cachedFileCount(), 2u);
    EXPECT_EQ(m_scenes->currentCacheSizeInBytes(),
        static_cast<std::int64_t>(bytesOf("vase_0.png").size() + background.size()))
        << "the fan, least recently used, went first";

    // With a bound of 10 bytes nothing already held can stay, and the lantern itself is handed out
    // without being kept, so count and size both end at 0.
    m_scenes->setCacheSizeThreshold(10);
    auto large = m_scenes->getDataFromSceneAssetFile(kTeaHouse, "lantern_1.png");
    ASSERT_TRUE(large) << "a file larger than the bound is still returned";
    EXPECT_EQ(std::string(large->begin(), large->end()), bytesOf("lantern_1.png"));
    EXPECT_EQ(m_scenes->cachedFileCount(), 0u);
    EXPECT_EQ(m_scenes->currentCacheSizeInBytes(), 0);

    EXPECT_FALSE(m_scenes->getDataFromSceneAssetFile(kTeaHouse, "missing.png"));
    // Two steps up from the scene's files lies the cache folder, where the downloaded archive does
    // exist. The refusal is therefore due to the name and not to a missing file.
    EXPECT_FALSE(m_scenes->getDataFromSceneAssetFile(kTeaHouse, "../../scene_tea_house.zip"));
    EXPECT_FALSE(m_scenes->getDataFromSceneAssetFile(kTeaHouse, "/etc/passwd"));
}

TEST_F(SceneAssetManagerTests, MemoryWarningsShrinkTheBoundToJustAboveTwoMegabytes)
{
    auto delegate = request(kTeaHouse);
    ASSERT_TRUE(drain([&] { return delegate->answers() > 0; }));
    // After the first warning each bound is four fifths of the one before, rounded down: 4194304
    // gives 3355443, then 2684354, then 2147483. Another step would give 1717986, below two
    // megabytes (2097152), so the bound stays where it is.
    const std::int64_t expected[] = { 4194304, 3355443, 2684354, 2147483, 2147483, 2147483 };
    for (std::int64_t bound : expected) {
        // The file is read again in each round so that there is something to drop: a warning
        // empties the cache even when the bound no longer shrinks.
        ASSERT_TRUE(m_scenes->getDataFromSceneAssetFile(kTeaHouse, "bg_0.png"));
        EXPECT_EQ(m_scenes->cachedFileCount(), 1u);
        m_scenes->onMemoryWarning();
        EXPECT_EQ(m_scenes->cacheThresholdInBytes(), bound);
        EXPECT_EQ(m_scenes->cachedFileCount(), 0u);
        EXPECT_EQ(m_scenes->currentCacheSizeInBytes(), 0);
    }
}

} // namespace
} // namespace tessaly::test
