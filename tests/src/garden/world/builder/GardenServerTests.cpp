/*
 * Runs the garden editor against the local development server and checks after each step that both
 * sides hold the same garden. A test posts the notifications the edit buttons would send, the mode
 * manager turns them into calls through the gateway, and settle() lets the answers arrive before
 * anything is compared. The server's saved state and the player model are each reduced to a map
 * from mdid to Layout, so one equality covers a whole garden. The world's buildings are then held
 * against the player model in the same form.
 */
#include "EditModeFixture.h"
#include "RecordingPlacementHost.h"
#include "garden/GardenRegistration.h"
#include "garden/hud/GardenSession.h"
#include "garden/world/ConfirmingModeManager.h"
#include "garden/world/IsoManager.h"
#include "garden/world/RoadManager.h"
#include "server/boot/HOGLoadBootstrapDataAction.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelRegistration.h"
#include "server/player/UserModel.h"
#include "shell/SharedNames.h"
#include "src/server/NetworkFixture.h"
#include "ui/ResourcePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;
using editmode::RecordingHost;

// A piece's layout as both sides keep it: placed or not, cell, flip.
using Layout = std::tuple<bool, int, int, int>;

// The garden against the local server: a 10 x 10 garden with a bench, a stored lantern; every
// change goes through the real gateway, and afterwards the server's state and the player model
// must tell the same garden.
class GardenServerTests : public NetworkFixture {
protected:
    // The order matters: models, actions and records are registered before the bootstrap is
    // loaded, because its answer is decoded into those records and filed in those models. The
    // world and the mode manager exist before the first garden is drawn.
    GardenServerTests()
    {
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        m_models = std::make_shared<ModelManager>();
        registerServerModels(*m_models);
        m_serverSession->objects().models = m_models;
        registerModelActions(*m_actions);
        registerGardenActions(*m_actions);
        registerGardenRecords(*sharedRecordRegistry());

        gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 1024, 768);
        world = std::make_unique<World>(renderer);
        world->setResourceStreams(&resources);
        world->setGridControllerManager(&grid);
        world->setArtFacts(&resources.facts);
        world->setGameViewController(&gameView);
        world->setNotificationCenter(&center);
        world->initialize();

        builder = std::make_shared<IsoManager>();
        GardenHooks hooks;
        hooks.world = [this] { return world.get(); };
        hooks.mainApp = [] { return true; };
        // The hook reads the machine member when it is called, not when it is set. The machine is
        // created a few lines further down, because it needs the builder, so the builder must not
        // draw a garden before that.
        hooks.resetForNeighborVisiting = [this] { machine->resetForNeighborVisiting(); };
        builder->setHooks(hooks);
        m_builderSession = std::make_unique<GardenSession>(
            GardenSession::Builder { .iso = builder, .roads = std::make_shared<RoadManager>() });
        editHost = std::make_unique<RecordingHost>(*world, center);
        machine = std::make_shared<ConfirmingModeManager>(*editHost, placement, builder);
        machine->initializeListeners();
        world->setModeManager(machine.get());

        // The reply has to be on the server before the load action further down asks for it.
        writeBootstrap();
        startUp();
        auto log = std::make_shared<DelegateLog>();
        m_actions->executeActionId(
            1, HOGLoadBootstrapDataAction::kClassName, std::make_shared<RecordingDelegate>(log), Value());
        EXPECT_TRUE(settle());
        // Drawing comes after the settled load, since the builder takes its definitions and placed
        // pieces from the models that the bootstrap answer fills.
        builder->showUserBuilding();
    }

    // Requests are cancelled first, so that no late answer reaches objects being torn down. The
    // world holds the mode manager as a plain pointer and must let go of it before the machine is
    // released, and the machine goes before the edit host it was built on. The fence and the
    // buildings leave while the world still exists. The resource folders are put back for the
    // tests that follow.
    ~GardenServerTests() override
    {
        m_net->cancelAllRequests();
        world->setModeManager(nullptr);
        machine.reset();
        editHost.reset();
        builder->removeFence();
        m_builderSession.reset();
        world->removeAllBuilding();
        world.reset();
        m_serverSession->objects().models.reset();
        ResourcePaths::setFolders(m_folders);
    }

    // The starting garden. Definition 10 is the 10 x 10 ground, placed as mdid 1; mdid 2 is the 2
    // x 1 bench at (1, 1); mdid 3 is a lantern in the inventory. A negative x marks a piece as
    // stored and gives it in_use 0. Cells and prices are written as strings while mdid is a
    // number, so readers have to take both forms.
    void writeBootstrap()
    {
        auto definition = [](const char* did, const char* kind, int w, int l, const char* silver) {
            return Json { { "$class", "DecorationVO" }, { "did", did }, { "kind", kind },
                { "name", std::string("d") + did }, { "width", std::to_string(w) }, { "length", std::to_string(l) },
                { "resource_path", std::string("d") + did }, { "ingame_cash_cost", silver }, { "real_cash_cost", "0" },
                { "xp", "2" }, { "reputation", "1" } };
        };
        auto piece = [](int mdid, const char* did, int x, int z) {
            return Json { { "$class", "MuseumDecorationVO" }, { "mdid", mdid }, { "did", did },
                { "loc_x", std::to_string(x) }, { "loc_y", std::to_string(z) }, { "b_rotation", "0" },
                { "cur_stage", "0" }, { "in_use", x >= 0 ? 1 : 0 } };
        };
        m_server.writeReply("bootstrap.load",
            { { "dataVO",
                { { "$class", "BootstrapVO" },
                    { "decoration_definitions",
                        Json::array({ definition("10", "4", 10, 10, "0"), definition("11", "8", 1, 1, "100"),
                            definition("12", "8", 2, 1, "50") }) },
                    { "user",
                        { { "$class", "UserVO" }, { "uid", "u1" }, { "xp", 10 }, { "ingame_cash", "1000" },
                            { "real_cash", "10" }, { "reputation", "3" }, { "energy", "20" },
                            { "max_energy", "25" } } },
                    { "museum_decorations", Json::array({ piece(1, "10", 0, 0), piece(2, "12", 1, 1) }) },
                    { "user_inventory", Json::array({ piece(3, "11", -1, -1) }) } } } });
    }

    // Every piece's layout, as the server keeps it and as the player model does.
    std::map<int, Layout> serverLayouts()
    {
        std::map<int, Layout> out;
        auto state = m_server.playerState();
        EXPECT_TRUE(state.ok());
        if (!state.ok())
            return out;
        // The saved state mixes numbers and numeric strings: mdid starts as 3 but loc_x as "1".
        // Both are brought to int here, otherwise equal layouts would compare as different.
        auto number = [](const Json& v) { return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int>(); };
        for (const auto& p : (*state)["museum_decorations"])
            out[number(p["mdid"])]
                = { true, number(p["loc_x"]), number(p["loc_y"]), number(p.value("b_rotation", Json("0"))) };
        // A stored piece has no meaningful cell, and a leftover such as (-1, -1) may differ
        // between the two sides. Zeros on both sides reduce the comparison to the fact that the
        // piece is stored.
        for (const auto& p : (*state)["user_inventory"])
            out[number(p["mdid"])] = { false, 0, 0, 0 };
        return out;
    }
    // Must normalise just as serverLayouts() does, with zeros for stored pieces, or the two maps
    // could not be compared directly. An absent list counts as an empty one.
    std::map<int, Layout> clientLayouts()
    {
        std::map<int, Layout> out;
        auto user = m_models->getModelAs<UserModel>(UserModel::kClassName);
        for (const auto& p : user->museumDecorations().value_or(UserModel::DecorationList {}))
            out[p->mdid] = { true, p->m_x, p->m_z, p->b_rotation };
        for (const auto& p : user->getAllInventoryData().value_or(UserModel::DecorationList {}))
            out[p->mdid] = { false, 0, 0, 0 };
        return out;
    }
    // The world shows exactly the placed pieces, where the model says.
    void expectWorldMatches()
    {
        // Both maps are keyed by mdid, so the comparison fails for a piece that is missing from
        // the world, for one that should have gone, and for one at the wrong cell or rotation.
        // Stored pieces are filtered out of the model's side because they have no building.
        std::map<int, Layout> shown;
        for (const auto& b : world->buildingControllers()) {
            auto record = ModeManager::recordOf(b.get());
            shown[record->mdid] = { true, b->gridX(), b->gridZ(), b->rotation() };
        }
        std::map<int, Layout> placed;
        for (const auto& [mdid, layout] : clientLayouts())
            if (std::get<0>(layout) && mdid != 1) // the expansion is never drawn
                placed[mdid] = layout;
        EXPECT_EQ(shown, placed);
    }

    // Asked anew before each edit instead of keeping the pointer: a failed layout call rebuilds
    // the garden, after which an earlier controller may no longer exist.
    BuildingController* buildingOf(int mdid)
    {
        for (const auto& b : world->buildingControllers())
            if (ModeManager::recordOf(b.get())->mdid == mdid)
                return b.get();
        return nullptr;
    }
    void select(BuildingController* building)
    {
        machine->setCurrentMode(IModeManager::kModeEdit);
        machine->setRealBuilding(building);
    }
    void post(const char* name, Value info = Value::dictionary()) { center.post(name, nullptr, std::move(info)); }
    std::shared_ptr<DecorationVO> definition(int did)
    {
        return m_models->getModelAs<GameModel>(GameModel::kClassName)->getDecorationWithDid(did);
    }

    // The renderer and the resources are built on gl, and the world on the renderer, so these
    // members have to be declared in this order; destruction then runs the other way round.
    RecordingGl gl;
    Renderer renderer { gl };
    worldtest::FakeWorldResources resources { gl };
    GridControllerManager grid;
    worldtest::FakeGameViewController gameView;
    NotificationCenter center;
    std::unique_ptr<World> world;
    std::shared_ptr<IsoManager> builder;
    std::unique_ptr<RecordingHost> editHost;
    RecordingPlacementHost placement;
    std::shared_ptr<ConfirmingModeManager> machine;
    std::shared_ptr<ModelManager> m_models;

private:
    std::vector<std::filesystem::path> m_folders;
    // The builder and the roads the garden answers with.
    std::unique_ptr<GardenSession> m_builderSession;
};

TEST_F(GardenServerTests, EveryChangeLeavesServerAndClientOnTheSameGarden)
{
    // The width of 10 comes from the ground piece in the bootstrap, which shows that the garden
    // was really drawn before the edits begin.
    ASSERT_EQ(grid.width(), 10);
    ASSERT_NE(buildingOf(2), nullptr);
    EXPECT_EQ(serverLayouts(), clientLayouts());

    // Buy a lantern at (5, 5).
    post(names::kCreateModeInitiated,
        Value::dictionary({ { ModeManager::kObjectKey, ModeManager::objectValue(definition(11)) } }));
    world->moveFakeBuilding(machine->fakeBuilding(), 5, 5);
    post(ModeManager::kPlaceOK);
    ASSERT_TRUE(settle());
    post(ModeManager::kPlaceCancel);
    // Three pieces came with the bootstrap (ground, bench, stored lantern) and the purchase adds a
    // fourth. The stored lantern shares the definition of the bought one but stays a piece of its
    // own.
    EXPECT_EQ(clientLayouts().size(), 4u);
    EXPECT_EQ(serverLayouts(), clientLayouts()) << "bought";

    // Place the stored lantern at (7, 7).
    post(names::kInventoryModeInitiated,
        Value::dictionary({ { ModeManager::kObjectKey, ModeManager::objectValue(definition(11)) } }));
    world->moveFakeBuilding(machine->fakeBuilding(), 7, 7);
    post(ModeManager::kPlaceOK);
    ASSERT_TRUE(settle());
    // The notification names just the definition, 11. The piece that moves is mdid 3, the single
    // stored lantern, and not the one bought before, which is already placed.
    EXPECT_EQ(std::get<1>(clientLayouts()[3]), 7);
    EXPECT_EQ(serverLayouts(), clientLayouts()) << "placed from the inventory";

    // Move and flip the bench.
    select(buildingOf(2));
    // The flip comes first because it brings up the preview that the next line moves. Accepting
    // then sends cell and rotation together: (1, 1, 0) becomes (3, 6, 1).
    post(ModeManager::kEditFlip);
    world->moveFakeBuilding(machine->fakeBuilding(), 3, 6);
    post(ModeManager::kPlaceOK);
    ASSERT_TRUE(settle());
    EXPECT_EQ(clientLayouts()[2], (Layout { true, 3, 6, 1 }));
    EXPECT_EQ(serverLayouts(), clientLayouts()) << "moved and flipped";

    // Store it.
    select(buildingOf(2));
    post(ModeManager::kEditInventory);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(std::get<0>(clientLayouts()[2]));
    EXPECT_EQ(serverLayouts(), clientLayouts()) << "stored";

    // Sell the lantern placed from the inventory.
    select(buildingOf(3));
    post(ModeManager::kEditSell);
    ASSERT_TRUE(settle());
    // A sold piece is gone from both lists, unlike the stored bench, which is still listed as not
    // placed. What the world should show at the end is the bought lantern at (5, 5) alone.
    EXPECT_EQ(clientLayouts().count(3), 0u);
    EXPECT_EQ(serverLayouts(), clientLayouts()) << "sold";
    expectWorldMatches();
}

// The client shows an edit before the server has confirmed it, so a failure has to be undone on
// the client. Two failures are tried, an error answered in place of the call and a batch the
// server itself turns down; after both, the bench must be back at (1, 1) unflipped.
TEST_F(GardenServerTests, AFailedLayoutCallLeavesBothOnTheLastConfirmedLayout)
{
    // An error record in the server's place: the batch is not applied.
    m_server.addFault(DevServerHarness::fault("errorVO", "museum.decorate", 1));
    select(buildingOf(2));
    post(ModeManager::kEditFlip);
    world->moveFakeBuilding(machine->fakeBuilding(), 6, 6);
    post(ModeManager::kPlaceOK);
    ASSERT_TRUE(settle());
    EXPECT_EQ(clientLayouts()[2], (Layout { true, 1, 1, 0 })) << "back where the server has it";
    EXPECT_EQ(serverLayouts(), clientLayouts());
    expectWorldMatches();
    // Depends on the hook set in the constructor: the rebuild asks for the reset, and the hook
    // passes it on to the machine.
    EXPECT_EQ(machine->currentMode(), IModeManager::kModeNormal) << "the rebuild leaves edit mode";
    EXPECT_FALSE(m_popups->popups().empty()) << "the error is reported";

    // A batch the server refuses (a piece outside the garden) is restored the same way.
    select(buildingOf(2));
    post(ModeManager::kEditFlip);
    // The bench is 2 x 1, so flipped it is one cell wide and two deep. At (9, 9) it would cover z
    // 9 and z 10, while the garden's cells end at 9. The client sends it all the same, and the
    // refusal has to come from the server.
    world->moveFakeBuilding(machine->fakeBuilding(), 9, 9); // 1 x 2 flipped: leaves the garden
    post(ModeManager::kPlaceOK);
    ASSERT_TRUE(settle());
    EXPECT_EQ(serverLayouts(), clientLayouts());
    EXPECT_EQ(clientLayouts()[2], (Layout { true, 1, 1, 0 }));
}

} // namespace
} // namespace tessaly::test
