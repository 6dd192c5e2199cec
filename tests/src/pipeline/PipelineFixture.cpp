/*
 * The fixture runs the real art pipeline against a local development server and draws into a
 * headless GL context. Set-up goes from the outside in: server, device and bundle, network
 * session, GL, world and finally the pipeline, each step relying on the ones before. Tests then
 * move things along by drawing frames inside the event loop until a condition holds, and can
 * compare the picture or the server's request log.
 */
#include "PipelineFixture.h"

#include "isoEngine/ArtPipeline.h"
#include "isoEngine/isoRenderer/Renderable.h"

namespace tessaly::test {

void PipelineFixture::SetUp()
{
    DevServerFixture::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be checked
    // before going on without a server.
    if (HasFatalFailure())
        return;
    Renderable::takeChangedList();
    DeviceInfo::Options device;
    device.screen = ScreenKind::Pad;
    m_previousDevice = DeviceInfo::install(std::make_shared<DeviceInfo>(device));
    // The bundle names the local server's environment address, so it must be installed before the
    // configuration is fetched.
    m_previousBundle = Bundle::install(std::make_shared<Bundle>(DevServerProcess::demoContentFolder() / "bundle",
        Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", server().environmentUrl() } })));
    ServerServices services;
    services.popups = m_popups;
    m_serverSession.emplace(ServerSession::Parts { .net = std::make_shared<NetController>(), .services = services });
    NetController::instance()->getEnvironmentConfigFile();
    // The address is checked straight after the call, with no waiting in between.
    ASSERT_FALSE(NetController::instance()->getCDNBaseURL().empty()) << server().serverOutput();

    auto context = GlContext::createHeadless();
    ASSERT_TRUE(context) << context.error();
    m_context = std::move(context).value();
    m_renderer = std::make_unique<Renderer>(m_gl);
    m_gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, kWidth, kHeight);
    m_world = std::make_unique<World>(*m_renderer);
    m_world->initialize();

    // As the start-up does it; the scene manager is this test's own, not the program's.
    m_scenes = SceneAssetManager::create();
    ArtPipeline::Options options;
    options.scenes = m_scenes;
    ArtPipeline::assemble(*m_world, options);
    // The catalogue arrives while frames are drawn, so the set-up is complete only once it has
    // entries.
    ASSERT_TRUE(drawUntil([&] { return !manager().catalog().empty(); })) << "the catalogue did not arrive";
}

void PipelineFixture::TearDown()
{
    // The scene manager and the world hold callbacks in the stream manager: they go before it.
    if (m_scenes)
        m_scenes->setWorld(nullptr);
    m_scenes.reset();
    m_world.reset();
    m_renderer.reset();
    // The GL context outlives the world and the renderer, which were built on it.
    m_context.reset();
    // SetUp can stop early, so what it may not have reached is tested first. Requests are
    // cancelled while the session still exists.
    if (m_serverSession) {
        NetController::instance()->cancelAllRequests();
        m_serverSession.reset();
    }
    if (m_previousBundle)
        Bundle::install(m_previousBundle);
    if (m_previousDevice)
        DeviceInfo::install(m_previousDevice);
    Renderable::takeChangedList();
    DevServerFixture::TearDown();
}

// A frame is drawn before each check, so the condition sees the effects of that frame.
bool PipelineFixture::drawUntil(const std::function<bool()>& done, double seconds)
{
    return loop().runUntil(
        [&] {
            m_world->render();
            return done();
        },
        seconds);
}

// Idle means that classes 1 to 3 have nothing loading or waiting and that no result is still to be
// announced.
bool PipelineFixture::streamIdle() const
{
    const ResourceStreamManager& streams = *m_world->getResourceManager();
    for (int c = 1; c <= 3; ++c)
        if (streams.loadsInFlight(c) > 0 || streams.waitingCount(c) > 0)
            return false;
    return streams.announceCount() == 0;
}

bool PipelineFixture::drawUntilIdle()
{
    int quiet = 0;
    return drawUntil([&] {
        // One idle frame is not enough, since the next may ask for more. A busy frame resets the
        // count: idle, idle, busy, idle, idle, idle ends at the sixth frame.
        quiet = streamIdle() ? quiet + 1 : 0;
        return quiet >= 3;
    });
}

PixelImage PipelineFixture::picture()
{
    m_world->render();
    auto image = readBoundFramebuffer(m_gl);
    EXPECT_TRUE(image) << image.error();
    // A failed read is recorded and yields an empty image, so the test goes on.
    return image ? std::move(image).value() : PixelImage {};
}

std::string PipelineFixture::pathOf(const std::string& key)
{
    std::string address = manager().decideWhichUrl(key);
    const std::string base = server().baseUrl();
    // The server's base and the query are cut off: base + "/a/b.png?v=3" becomes "/a/b.png". An
    // address elsewhere keeps its host and loses only the query.
    if (address.rfind(base, 0) == 0)
        address.erase(0, base.size());
    return address.substr(0, address.find('?'));
}

std::size_t PipelineFixture::requestsTo(const std::string& key)
{
    auto logged = server().requestsTo(pathOf(key));
    EXPECT_TRUE(logged.ok());
    // A log that cannot be read also gives 0, but the failed expectation above tells it apart from
    // no requests.
    return logged.ok() ? logged->size() : 0;
}

} // namespace tessaly::test
