#pragma once

#include "AssetManager/RecordingResourceStream.h"
#include "TestArt.h"
#include "bldManager/BldManager.h"
#include "bldManager/BuildingFile.h"
#include "foundation/DeviceInfo.h"
#include "foundation/NotificationCenter.h"
#include "gl/RecordingGl.h"
#include "isoEngine/IGameViewController.h"
#include "isoEngine/IHOGManager.h"
#include "isoEngine/IModeManager.h"
#include "isoEngine/IViewManager.h"
#include "isoEngine/IWorldResourceManager.h"
#include "isoEngine/World.h"
#include "isoEngine/building/ArtFactsTable.h"
#include "isoEngine/building/BuildingController.h"
#include "isoEngine/building/BuildingView.h"
#include "isoEngine/building/IBuildingGamePlayController.h"
#include "isoEngine/grid/GridControllerManager.h"
#include "isoEngine/isoRenderer/Renderable.h"
#include "isoEngine/isoRenderer/Renderer.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "support/ManualClockFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaly::worldtest {

using iso::View;

// The stream manager as the world sees it: requests wait until update(), which answers every
// waiting key the test has put on the shelf (as the real pump delivers what has arrived). It owns
// the art cache, over the recording GL seam, and learns the facts of every art file it serves.
class FakeWorldResources final : public IWorldResourceManager {
public:
    explicit FakeWorldResources(Gl& gl)
        : m_bld(this, &gl)
    {
    }

    bool stream(const std::string& key, int classification, bool skipVersioning, cppCallback* success,
        cppCallback* failure) override
    {
        return m_stream.stream(key, classification, skipVersioning, success, failure);
    }
    void unregisterForUpdates(const std::string& key, cppCallback* success, cppCallback* failure) override
    {
        m_stream.unregisterForUpdates(key, success, failure);
    }
    void forgetFailure(const std::string& key) override { m_stream.forgetFailure(key); }
    void update() override;
    // The shelf may answer at any update.
    bool isIdle() const override { return false; }
    void setResourceCacheSize(std::size_t bytes) override { resourceCacheSize = bytes; }
    BldManager* getBldManager() override { return &m_bld; }

    // Answered at the next update from now on; art files also teach their facts.
    void shelve(const std::string& key, Bytes bytes);
    // Fails every waiting request of the key at the next update.
    void refuse(const std::string& key) { m_refused.insert(key); }

    RecordingResourceStream& recording() { return m_stream; }
    BldManager& bld() { return m_bld; }
    ArtFactsTable facts;
    int updates = 0;
    std::size_t resourceCacheSize = 0;

private:
    RecordingResourceStream m_stream;
    BldManager m_bld;
    std::map<std::string, Bytes> m_shelf;
    std::set<std::string> m_refused;
};

class FakeGameViewController final : public IGameViewController {
public:
    bool isTutorialMode() const override { return tutorial; }
    bool moveBuilding() const override { return dragging; }
    void addToGamplayQueue(std::shared_ptr<IGamePlayUpdater> object) override
    {
        if (object)
            queue.push_back(std::move(object));
    }
    void removeFromGameplayQueue(const std::shared_ptr<IGamePlayUpdater>& object) override
    {
        std::erase(queue, object);
        if (onRemove)
            onRemove(object);
    }
    bool tutorial = false;
    std::function<void(const std::shared_ptr<IGamePlayUpdater>&)> onRemove;
    bool dragging = false;
    std::vector<std::shared_ptr<IGamePlayUpdater>> queue;
};

class FakeModeManager final : public IModeManager {
public:
    std::int32_t currentMode() const override { return mode; }
    std::int32_t visiblePopup() const override { return popup; }
    std::int32_t mode = kModeNormal;
    std::int32_t popup = kPopupNone;
};

class FakeHOGManager final : public IHOGManager {
public:
    bool isBuildingDrawerVisible() const override { return drawer; }
    bool drawer = false;
};

class FakeViewManager final : public IViewManager {
public:
    int viewMode() const override { return mode; }
    bool isPopupVisible(const std::string& className) const override { return popups.count(className) != 0; }
    int mode = kModeGarden;
    std::set<std::string> popups;
};

// A game-play controller as the garden's would be: on initialize it gives the view a
// construction site and the building's own art and selects one.
class FakeGamePlayController final : public IBuildingGamePlayController {
public:
    void tick() override { ++ticks; }
    void setParent(BuildingController* controller) override { parent = controller; }
    void initialize() override;
    BuildingController* parent = nullptr;
    bool finished = true;
    int ticks = 0;
};

std::shared_ptr<DecorationVO> definition(
    const std::string& key, int width, int height, const std::string& kind = "8", const std::string& upgradable = "0");
std::string artAddress(const std::string& key);
std::shared_ptr<MuseumDecorationVO> placed(int x, int z, int rotation = 0, int stage = 0);

// A device of that screen kind, everything else from the system.
std::shared_ptr<DeviceInfo> device(ScreenKind screen);

// A 1024 x 768 world on the recording GL seam, with a manual clock, an iPad as device, the fake
// stream manager and a ground grid, and every neighbour the world consults.
class WorldTest : public test::ManualClockFixture {
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    void SetUp() override;
    void TearDown() override;

    // A listed building on grid cell (x, z), with no game-play controller.
    BuildingController* place(const std::shared_ptr<DecorationVO>& definition, int x, int z, int rotation = 0,
        std::int32_t type = 1, int stage = 0);
    // Shelves the definition's art and, with `states`, gives the view the art as state 0 and selects it.
    void giveArt(BuildingController* controller, const ArtShape& shape, bool animated = false);
    void shelveGround(int width = 98, int height = 48);
    void frame() { world->render(); }

    RecordingGl gl;
    Renderer renderer { gl };
    FakeWorldResources resources { gl };
    GridControllerManager grid;
    FakeGameViewController gameView;
    FakeModeManager modes;
    // Shared: the world keeps the coordinator weakly.
    std::shared_ptr<FakeHOGManager> hogPtr = std::make_shared<FakeHOGManager>();
    FakeHOGManager& hog = *hogPtr;
    FakeViewManager viewManager;
    NotificationCenter center;
    std::unique_ptr<World> world;

private:
    std::shared_ptr<DeviceInfo> m_previousDevice;
};

} // namespace tessaly::worldtest
