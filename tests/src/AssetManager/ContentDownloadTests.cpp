// The pipeline against the local content server, through the network controller.

#include "AssetFixture.h"

#include "AssetManager/ImageCache.h"
#include "AssetManager/NetControllerContent.h"
#include "AssetManager/ResourceLoadDescriptor.h"
#include "AssetManager/ResourceLoadMediator.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "server/NetController/NetController.h"
#include "server/ServerSession.h"
#include "server/boot/StartupDone.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/Utils.h"
#include "server/vo/DecorationVO.h"
#include "support/DevServerFixture.h"
#include "support/LoopbackServer.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessaly::test {
namespace {

// Runs a real network controller against the local server. Tests create m_manager themselves,
// since each needs its own content address, and must do so before calling request or pumpUntil,
// which use it unchecked.
class ContentDownloadTests : public DevServerFixture {
protected:
    void SetUp() override
    {
        DevServerFixture::SetUp();
        ServerServices services;
        services.popups = m_popups;
        m_serverSession.emplace(
            ServerSession::Parts { .net = std::make_shared<NetController>(), .services = services });
    }
    void TearDown() override
    {
        // The order matters: the manager goes first, then the transfers still open are cancelled
        // while the session that supplies the shared controller exists, then the session goes, and
        // the server last.
        m_manager.reset();
        NetController::instance()->cancelAllRequests();
        m_serverSession.reset();
        DevServerFixture::TearDown();
    }
    // Pumps the manager while the loop serves the network, until the predicate holds.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 15)
    {
        // The manager is updated before the predicate is asked, so a result delivered by this very
        // update ends the wait. The result must be checked by the caller, as running out of time
        // is reported only through it.
        return loop().runUntil(
            [&] {
                m_manager->update();
                return done();
            },
            seconds);
    }
    Listener& request(const std::string& key, int classification)
    {
        // Each listener sits behind its own pointer because the manager is handed raw callback
        // addresses and the callers keep references. Both stay valid when the vector grows for a
        // later request.
        m_listeners.emplace_back(std::make_unique<Listener>());
        m_manager->stream(key, classification, false, m_listeners.back()->success(), m_listeners.back()->failure());
        return *m_listeners.back();
    }

    ConsoleCapture m_console;
    TempHome m_home;
    ScopedResources m_resources;
    std::shared_ptr<RecordingPopupPresenter> m_popups = std::make_shared<RecordingPopupPresenter>();
    std::unique_ptr<ResourceStreamManager> m_manager;
    // Declared after m_manager and so destroyed before it. That is harmless only because TearDown
    // has already reset the manager that was given these callbacks.
    std::vector<std::unique_ptr<Listener>> m_listeners;
    // The start-up's reports: the meta data's, then the catalogue's.
    int m_initial = 0;
    // Both reports raise the same counter, so 1 means the meta data has arrived and 2 means the
    // catalogue has followed it.
    StartupDone report()
    {
        return StartupDone([this] { ++m_initial; });
    }
    // The recording popups and a network controller of the test's own, as the shared ones.
    std::optional<ServerSession> m_serverSession;
};

TEST_F(ContentDownloadTests, StartsUpFromTheLocalServersEnvironmentAndCatalogue)
{
    // Installed before the controller is asked for the environment, because this is where the
    // address of the local server's environment file is given.
    m_resources.setInfo(Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", server().environmentUrl() },
        { "CFBundleVersion", "1.2.5" }, { "CFBundleIdentifier", "com.tessaly.game" } }));
    // The report is registered before the fetch starts, so the arrival can't slip past uncounted.
    NetController::instance()->reportFirstMetaData(report());
    NetController::instance()->getEnvironmentConfigFile();
    ASSERT_FALSE(NetController::instance()->getCDNBaseURL().empty());
    // The meta data's arrival is a start-up step of its own.
    ASSERT_TRUE(loop().runUntil([&] { return m_initial == 1; }, 15)) << server().serverOutput();

    m_manager = std::make_unique<ResourceStreamManager>(); // the network controller's content
    m_manager->initialize(report());
    ASSERT_TRUE(pumpUntil([&] { return m_initial == 2; })) << server().serverOutput();
    EXPECT_TRUE(m_manager->isInCatalog("scenes/scene_tea_house.zip"));
    EXPECT_TRUE(m_manager->isInCatalog("xml/zh_cn/text_manager_ui.xml"));
    EXPECT_EQ(m_popups->popups().size(), 0u);

    Listener& archive = request("scenes/scene_tea_house.zip", 1);
    ASSERT_TRUE(pumpUntil([&] { return !archive.calls.empty(); }));
    ASSERT_EQ(archive.successes(), 1u);
    // Zip archives open with the letters PK, so this tells the archive's own bytes from, say, an
    // error page delivered as a success.
    EXPECT_EQ(Bytes(archive.calls[0].bytes.begin(), archive.calls[0].bytes.begin() + 2), bytesOf("PK"));
}

TEST_F(ContentDownloadTests, SmallFilesLoadAndBrokenDownloadsFail)
{
    // The base has no closing slash here, so the keys below begin with one: "/cdn" and "/tiny.gif"
    // make "/cdn/tiny.gif".
    m_manager = std::make_unique<ResourceStreamManager>(std::make_shared<FixedAddressContent>(server().url("/cdn")));
    const Bytes gif = tinyGif();
    ASSERT_TRUE(server().writeContentFile("tiny.gif", std::string(gif.begin(), gif.end())).ok());
    ASSERT_TRUE(server().writeContentFile("short.xml", "<a/>").ok());
    // The files behind the three faults really exist, so their failures come from the faults and
    // not from a missing file. This one is 65536 bytes long, of which the fault lets 1000 through.
    // Only missing.png is never written.
    ASSERT_TRUE(server().writeContentFile("cut.bin", std::string(64 * 1024, 'c')).ok());
    ASSERT_TRUE(server().writeContentFile("empty.bin", "has a body the fault drops").ok());
    ASSERT_TRUE(server().writeContentFile("broken.bin", "answered with an error status").ok());
    ASSERT_TRUE(server().addFault({ { "kind", "truncate" }, { "path", "/cdn/cut.bin" }, { "bytes", 1000 } }).ok());
    ASSERT_TRUE(server().addFault({ { "kind", "empty" }, { "path", "/cdn/empty.bin" } }).ok());
    ASSERT_TRUE(server().addFault({ { "kind", "status" }, { "path", "/cdn/broken.bin" }, { "status", 503 } }).ok());

    Listener& tiny = request("/tiny.gif", 3);
    Listener& shortXml = request("/short.xml", 3);
    // Class 3: one try each, so every failure is final at once.
    Listener& cut = request("/cut.bin", 3);
    Listener& empty = request("/empty.bin", 3);
    Listener& broken = request("/broken.bin", 3);
    Listener& missing = request("/missing.png", 3);
    // Waits for an answer of either kind from all six requests, so a download that wrongly
    // succeeds shows up in the counts below instead of as a time-out.
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& listener : m_listeners) {
            if (listener->calls.empty())
                return false;
        }
        return true;
    }));
    EXPECT_EQ(tiny.successes(), 1u);
    EXPECT_EQ(tiny.calls[0].bytes, gif);
    EXPECT_EQ(shortXml.successes(), 1u);
    EXPECT_EQ(shortXml.calls[0].bytes, bytesOf("<a/>"));
    for (Listener* failed : { &cut, &empty, &broken, &missing })
        EXPECT_EQ(failed->failures(), 1u);

    // The cache is asked by full address, not by the key given to the manager. Only good bodies
    // may be kept: a stored partial or error body could later be served as the asset.
    ImageCache& cache = ImageCache::sharedImageCache();
    EXPECT_TRUE(cache.hasImageDataWithKey(server().url("/cdn/tiny.gif")));
    for (const char* path : { "/cdn/cut.bin", "/cdn/empty.bin", "/cdn/broken.bin", "/cdn/missing.png" })
        EXPECT_FALSE(cache.hasImageDataWithKey(server().url(path))) << path;
    auto names = listFolder(cache.getCacheDirectoryName());
    ASSERT_TRUE(names.ok());
    for (const std::string& name : *names)
        EXPECT_EQ(name.find(kAtomicWriteInfix), std::string::npos) << "a temporary file stayed: " << name;
}

TEST_F(ContentDownloadTests, HttpsAddressesAreDownloadedWithCertificateChecks)
{
    // The https server's certificate is self-signed, so with checks on the download fails. The
    // resources hold a file under the address's flattened name: reading the address as a
    // resource file would wrongly succeed.
    LoopbackServer secure(LoopbackServer::Scheme::Https);
    secure.setReply("/secure.png", LoopbackServer::Reply::text("secret picture"));
    const std::string address = secure.url("/secure.png");
    m_resources.write(replaceAll(address, "/", "_"), "from the resources");

    m_manager = std::make_unique<ResourceStreamManager>(std::make_shared<FixedAddressContent>(secure.url("")));
    Listener& secured = request("/secure.png", 3);
    ASSERT_TRUE(pumpUntil([&] { return !secured.calls.empty(); }));
    EXPECT_EQ(m_manager->descriptorFor("/secure.png")->getResourceUrl(), address);
    EXPECT_EQ(secured.failures(), 1u) << "a self-signed certificate must not pass";

    // The same steps over plain http succeed, which shows that the failure above comes from the
    // certificate and not from the way the server or the manager is set up.
    LoopbackServer plain;
    plain.setReply("/plain.png", LoopbackServer::Reply::text("plain picture"));
    m_manager = std::make_unique<ResourceStreamManager>(std::make_shared<FixedAddressContent>(plain.url("")));
    Listener& http = request("/plain.png", 3);
    ASSERT_TRUE(pumpUntil([&] { return !http.calls.empty(); }));
    ASSERT_EQ(http.successes(), 1u);
    EXPECT_EQ(http.calls[0].bytes, bytesOf("plain picture"));
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

// The picture helpers that panels call, through the world's load mediator and the local server.
class ImageHelperTests : public ContentDownloadTests {
protected:
    void SetUp() override
    {
        ContentDownloadTests::SetUp();
        // This base ends in a slash because the helpers use keys without a leading one: "/cdn/"
        // and "ui/badge.png" make "/cdn/ui/badge.png".
        m_manager
            = std::make_unique<ResourceStreamManager>(std::make_shared<FixedAddressContent>(server().url("/cdn/")));
        m_mediator = std::make_shared<ResourceLoadMediator>(m_holder);
        // Needs the session that the base SetUp has made. The helpers find the mediator through
        // these services, and the two other services stay null because these tests do without
        // them.
        m_serverSession->objects().modelServices = ModelServices { nullptr, nullptr, m_mediator };
    }
    void TearDown() override
    {
        // Undone in reverse: the services live in the session and share the mediator, so both
        // references are dropped before the base class destroys the manager and the session.
        m_serverSession->objects().modelServices.reset();
        m_mediator.reset();
        ContentDownloadTests::TearDown();
    }
    void serve(const std::string& key, const Bytes& bytes)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the test is still
        // marked as failed but runs on.
        ASSERT_TRUE(server().writeContentFile(key, std::string(bytes.begin(), bytes.end())).ok());
    }

    // Holds a reference to the m_manager pointer itself, so it can be built while that is still
    // null and follows each manager put there later.
    ManagerHolder m_holder { m_manager };
    std::shared_ptr<ResourceLoadMediator> m_mediator;
};

TEST_F(ImageHelperTests, PicturesByKeyAndDecorationThumbnailsArriveInTheirViews)
{
    serve("ui/badge.png", pngBytes(6, 4));
    serve("Buildings/castle/thumb.png", pngBytes(5, 3));
    auto badge = std::make_shared<ImageView>();
    // Hidden beforehand so that the isHidden check below proves that loading the picture also
    // shows the view.
    badge->setHidden(true);
    Utils::loadImageForPath("ui/badge.png", badge);

    GameModel game;
    DecorationVO castle;
    // The picture name becomes the folder in the key: "castle" leads to
    // "Buildings/castle/thumb.png". Its size, 5 x 3, differs from the badge's 6 x 4, so pictures
    // swapped between the views would be noticed.
    castle.image_path = "castle";
    auto thumb = std::make_shared<ImageView>();
    game.loadImageInImageView(thumb, castle);
    EXPECT_EQ(m_manager->descriptorFor("Buildings/castle/thumb.png")->getClassification(), 1);

    DecorationVO unnamed; // no picture name: nothing is asked for
    auto none = std::make_shared<ImageView>();
    game.loadImageInImageView(none, unnamed);

    ASSERT_TRUE(pumpUntil([&] { return badge->image() && thumb->image(); })) << server().serverOutput();
    advance(0); // the requests let go of themselves in the next turn
    EXPECT_EQ(badge->image()->pixelWidth(), 6);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(thumb->image()->pixelWidth(), 5);
    EXPECT_EQ(thumb->image()->pixelHeight(), 3);
    EXPECT_FALSE(none->image());
    auto thumbRequests = server().requestsTo("/cdn/Buildings/castle/thumb.png");
    ASSERT_TRUE(thumbRequests.ok());
    EXPECT_EQ(thumbRequests->size(), 1u);
}

TEST_F(ImageHelperTests, WithoutAMediatorNothingIsAskedFor)
{
    // Replaces the services from SetUp with empty ones. The manager is still there, so the null
    // descriptor below shows that the helper stopped before asking it.
    m_serverSession->objects().modelServices = ModelServices {};
    auto view = std::make_shared<ImageView>();
    Utils::loadImageForPath("ui/badge.png", view);
    EXPECT_EQ(m_manager->descriptorFor("ui/badge.png"), nullptr);
    EXPECT_FALSE(view->image());
}

// Resource pictures read past the picture cache: a changed file is seen at once.
TEST_F(ImageHelperTests, UncachedResourcePicturesAreReadFromTheResourceFolderEachTime)
{
    // The two widths, 6 and 3, tell which version of the file was read.
    const Bytes first = pngBytes(6, 4), second = pngBytes(3, 2);
    std::filesystem::create_directories(m_resources.folder() / "ui");
    m_resources.write("ui/coin.png", std::string_view(reinterpret_cast<const char*>(first.data()), first.size()));
    // Taken before the first read, so the equal count at the end shows that neither read added a
    // picture to the cache.
    const std::size_t cached = Image::cachedCount();
    auto coin = Utils::UIImageNotCached("ui/coin.png");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->pixelWidth(), 6);
    EXPECT_TRUE(
        m_console.contains("filename=ui/coin.png, imageFile=" + (m_resources.folder() / "ui/coin.png").string()));
    m_resources.write("ui/coin.png", std::string_view(reinterpret_cast<const char*>(second.data()), second.size()));
    auto again = Utils::UIImageNotCached("ui/coin.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixelWidth(), 3);
    EXPECT_EQ(Image::cachedCount(), cached);

    m_resources.write("ui/broken.png", "not a picture");
    // Every one of these must give null: an absent file, bytes that are no picture, a path
    // climbing out of the folder, an absolute path and an empty name.
    for (const char* name : { "ui/missing.png", "ui/broken.png", "../outside.png", "/etc/hostname", "" })
        EXPECT_FALSE(Utils::UIImageNotCached(name)) << name;
}

} // namespace
} // namespace tessaly::test
