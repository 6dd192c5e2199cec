#pragma once

#include "AssetManager/ResourceStreamManager.h"
#include "AssetManager/SceneAssetManager.h"
#include "foundation/Bundle.h"
#include "foundation/DeviceInfo.h"
#include "gl/GlContext.h"
#include "gl/GlesBackend.h"
#include "gl/PixelReadback.h"
#include "isoEngine/World.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "server/NetController/NetController.h"
#include "server/ServerServices.h"
#include "server/ServerSession.h"
#include "server/fakes/RecordingPopupPresenter.h"
#include "support/ConsoleCapture.h"
#include "support/DevServerFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::test {

// The world on Mesa's OpenGL ES 1.1 (an iPad's 1024 x 768), joined to a real stream manager as
// the start-up joins it (ArtPipeline), fetching from the local content server on the manual
// clock; the content's bundle/ is the application's resources.
class PipelineFixture : public DevServerFixture {
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    void SetUp() override;
    void TearDown() override;

    // Frames (each pumps the stream manager) while polling the sockets, until `done` holds; false
    // when it did not within the time.
    bool drawUntil(const std::function<bool()>& done, double seconds = 20);
    // Frames until the stream manager has nothing queued, loading or to announce.
    bool drawUntilIdle();
    bool streamIdle() const;
    PixelImage picture();

    // The server's path of a key, as the stream manager addresses it.
    std::string pathOf(const std::string& key);
    std::size_t requestsTo(const std::string& key);

    ResourceStreamManager& manager() { return *m_world->getResourceManager(); }

    ConsoleCapture m_console;
    TempHome m_home;
    std::shared_ptr<RecordingPopupPresenter> m_popups = std::make_shared<RecordingPopupPresenter>();
    std::unique_ptr<GlContext> m_context;
    GlesBackend m_gl;
    std::unique_ptr<Renderer> m_renderer;
    std::shared_ptr<SceneAssetManager> m_scenes;
    std::unique_ptr<World> m_world;

private:
    std::shared_ptr<Bundle> m_previousBundle;
    std::shared_ptr<DeviceInfo> m_previousDevice;
    std::optional<ServerSession> m_serverSession;
};

} // namespace tessaly::test
