#pragma once

// The garden builder over a world on the recording GL seam (a ground grid, the fake stream
// manager and every neighbour the world consults) and the player models with a gateway that
// holds every call, so a test reads what was sent and answers it as the server would.

#include "WorldTestSupport.h"
#include "amf/KeyedEncoder.h"
#include "amf/RecordRegistry.h"
#include "garden/GardenRegistration.h"
#include "garden/hud/GardenSession.h"
#include "garden/world/BuildUserGarden.h"
#include "garden/world/IsoManager.h"
#include "garden/world/LoadGateandFence.h"
#include "garden/world/MuseumConfigUpdateVO.h"
#include "garden/world/RoadManager.h"
#include "server/ServerRecords.h"
#include "src/server/player/PlayerFixture.h"

#include <string>
#include <vector>

namespace tessaly::test {

using worldtest::FakeGameViewController;
using worldtest::FakeHOGManager;
using worldtest::FakeModeManager;
using worldtest::FakeViewManager;
using worldtest::FakeWorldResources;

// What the builder told its neighbours, in order.
struct GardenCalls {
    std::vector<std::string> log;
    int ownership = 0;
};

class GardenFixture : public PlayerFixture {
protected:
    GardenFixture()
    {
        Renderable::takeChangedList();
        m_previousDevice = DeviceInfo::install(worldtest::device(ScreenKind::Pad));
        gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 1024, 768);
        world = std::make_unique<World>(renderer);
        world->setResourceStreams(&resources);
        world->setGridControllerManager(&grid);
        world->setArtFacts(&resources.facts);
        world->setGameViewController(&gameView);
        world->setModeManager(&modes);
        world->setHOGManager(hogPtr);
        world->setViewManager(&viewManager);
        world->setNotificationCenter(&center);
        world->initialize();
        world->updateGrid(8, 8);

        registerGardenActions(*m_actions);
        registerGardenRecords(*sharedRecordRegistry());
        builder = std::make_shared<IsoManager>();
        builder->setHooks(hooks());
        m_builderSession = std::make_unique<GardenSession>(
            GardenSession::Builder { .iso = builder, .roads = std::make_shared<RoadManager>() });
        player()->setUserId("1001");
    }

    ~GardenFixture() override
    {
        builder->removeFence();
        m_builderSession.reset();
        world->removeAllBuilding();
        world.reset();
        DeviceInfo::install(m_previousDevice);
        Renderable::takeChangedList();
    }

    GardenHooks hooks()
    {
        GardenHooks h;
        h.world = [this] { return world.get(); };
        h.mainApp = [this] { return mainApp; };
        auto note = [this](const char* what) { return [this, what] { calls.log.push_back(what); }; };
        h.resetForNeighborVisiting = note("reset");
        h.showAllUpgradeTooltips = [this](bool show) { calls.log.push_back(show ? "tooltips" : "no tooltips"); };
        h.removeModeSelector = note("modeSelector");
        h.isSystemReady = [] { return true; };
        h.refreshQuests = note("quests");
        h.setGardenOwnership = [this](int state) { calls.ownership = state; };
        h.gardenSwitchCompleted = note("switched");
        h.updateReputationGain = note("reputationGain");
        return h;
    }

    // A definition of the given kind and footprint, filed in the game model.
    std::shared_ptr<DecorationVO> define(const std::string& did, const std::string& kind, int width = 1, int length = 1)
    {
        auto d = worldtest::definition(did, width, length, kind);
        d->name = "piece_" + did;
        GameModel::DecorationList list { d };
        game()->setDecorationDictionary(list);
        return d;
    }

    static std::shared_ptr<MuseumDecorationVO> piece(int mdid, const std::string& did, int x, int z, int rotation = 0)
    {
        auto p = std::make_shared<MuseumDecorationVO>();
        p->mdid = mdid;
        p->did = did;
        p->m_x = x;
        p->m_z = z;
        p->b_rotation = rotation;
        p->in_use = 1;
        return p;
    }

    void usePlaced(const UserModel::DecorationList& placed) { player()->setMuseumDecorationsArray(placed); }

    // Builds the player's own garden as the start-up does.
    void build() { builder->showUserBuilding(); }

    BuildingController* buildingOf(int mdid) const
    {
        for (const auto& b : world->buildingControllers()) {
            auto record = std::dynamic_pointer_cast<MuseumDecorationVO>(b->simulationData());
            if (record && record->mdid == mdid)
                return b.get();
        }
        return nullptr;
    }

    // The batch a held layout call carries, as it would be encoded now.
    static Value sentBatch(const std::shared_ptr<AMFRemotingCall>& call)
    {
        const Value& batch = call->arguments().at(1);
        auto record = batch.recordAs<MuseumConfigUpdateVO>();
        return record ? KeyedEncoder::encode(*record) : Value();
    }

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
    std::shared_ptr<IsoManager> builder;
    GardenCalls calls;
    bool mainApp = true;

private:
    std::shared_ptr<DeviceInfo> m_previousDevice;
    // The builder and the roads the garden answers with.
    std::unique_ptr<GardenSession> m_builderSession;
};

} // namespace tessaly::test
