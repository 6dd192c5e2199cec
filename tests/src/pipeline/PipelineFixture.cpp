#include "PipelineFixture.h"

#include "BldDescription.h"
#include "BldWriter.h"
#include "isoEngine/ArtPipeline.h"
#include "isoEngine/isoRenderer/Renderable.h"

namespace tessaly::test {

Bytes holedArt(const std::vector<Colour>& frames, int flags)
{
    constexpr int kSide = 16;
    bldtool::BldDescription d;
    d.version = 6;
    d.sheetFormat = bldtool::SheetFormat::Gif;
    d.sheet = bldtool::Picture(std::uint32_t(kSide + 4 * int(frames.size())), std::uint32_t(kSide));
    d.sheet.fillRect(0, 0, kSide, kSide, kRed);
    d.sheet.fillRect(4, 4, 4, 4, Colour { 0, 0, 0, 0 });
    d.header.rects.push_back({ 0, 0, kSide, kSide, 0, 0, true, 0 });
    d.header.rpX = kSide / 2;
    d.header.rpY = kSide - 8;
    d.header.flags = flags;
    d.header.buildingHeight = kSide;
    if (!frames.empty()) {
        bldtool::BldAnimationDesc animation { "a", {} };
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int x = kSide + 4 * int(i);
            d.sheet.fillRect(x, 0, 4, 4, frames[i]);
            d.header.rects.push_back({ x, 0, 4, 4, 4, 4, true, 0 });
            animation.frames.push_back({ int(i) + 1, 100 });
        }
        d.header.animations.push_back(animation);
        d.header.states.push_back({ "idle", 0, { 0 } });
    }
    auto bytes = bldtool::BldWriter::write(d);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? std::move(bytes.value()) : Bytes {};
}

void PipelineFixture::SetUp()
{
    DevServerFixture::SetUp();
    if (HasFatalFailure())
        return;
    Renderable::takeChangedList();
    DeviceInfo::Options device;
    device.screen = ScreenKind::Pad;
    m_previousDevice = DeviceInfo::install(std::make_shared<DeviceInfo>(device));
    m_previousBundle = Bundle::install(std::make_shared<Bundle>(DevServerProcess::demoContentFolder() / "bundle",
        Value::dictionary({ { "tsl_env", "local" }, { "local_plist_url", server().environmentUrl() } })));
    ServerServices services;
    services.popups = m_popups;
    m_previousServices = ServerServices::install(services);
    m_previousNet = NetController::install(std::make_shared<NetController>());
    NetController::instance()->getEnvironmentConfigFile();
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
    m_context.reset();
    if (m_previousNet) {
        NetController::instance()->cancelAllRequests();
        NetController::install(m_previousNet);
        ServerServices::install(m_previousServices);
    }
    if (m_previousBundle)
        Bundle::install(m_previousBundle);
    if (m_previousDevice)
        DeviceInfo::install(m_previousDevice);
    Renderable::takeChangedList();
    DevServerFixture::TearDown();
}

bool PipelineFixture::drawUntil(const std::function<bool()>& done, double seconds)
{
    return loop().runUntil(
        [&] {
            m_world->render();
            return done();
        },
        seconds);
}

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
        quiet = streamIdle() ? quiet + 1 : 0;
        return quiet >= 3;
    });
}

PixelImage PipelineFixture::picture()
{
    m_world->render();
    auto image = readBoundFramebuffer(m_gl);
    EXPECT_TRUE(image) << image.error();
    return image ? std::move(image).value() : PixelImage {};
}

std::string PipelineFixture::pathOf(const std::string& key)
{
    std::string address = manager().decideWhichUrl(key);
    const std::string base = server().baseUrl();
    if (address.rfind(base, 0) == 0)
        address.erase(0, base.size());
    return address.substr(0, address.find('?'));
}

std::size_t PipelineFixture::requestsTo(const std::string& key)
{
    auto logged = server().requestsTo(pathOf(key));
    EXPECT_TRUE(logged.ok());
    return logged.ok() ? logged->size() : 0;
}

} // namespace tessaly::test
