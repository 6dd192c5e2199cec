/*
 * Lets a test drive the garden's edit mode through notifications and read back what it did as
 * plain text lines. The fixture wires a real mode machine to a recording host, which answers
 * questions from public fields the test sets and turns many of its calls into log lines. Selected
 * notifications go into the same log, so their order relative to host calls can be checked.
 * Buildings get a fake game-play controller with its own call list. The machine works on the host
 * by reference, so setup builds the host first and teardown releases it last.
 */
#pragma once

#include "WorldTestSupport.h"
#include "garden/world/EditModePopUp.h"
#include "garden/world/IEditGamePlay.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/ModeManager.h"
#include "garden/world/ModeSelect.h"
#include "garden/world/PlacementPopover.h"
#include "garden/world/SellPopUp.h"
#include "shell/SharedNames.h"
#include "shell/gestures/GardenGestures.h"
#include "src/garden/world/NullGardenEditHost.h"
#include "ui/Button.h"
#include "ui/ResourcePaths.h"
#include "ui/View.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::editmode {

// A building's game-play controller as edit mode sees it, with every call written down.
class FakeEditPlay final : public IBuildingGamePlayController, public IEditGamePlay {
public:
    void tick() override { }
    // Keeps a plain pointer without owning it, so it is only good while that building controller
    // exists.
    void setParent(BuildingController* controller) override { parent = controller; }
    void initialize() override { }
    int activeState() const override { return state; }
    double timeRemain() const override { return remain; }
    bool isTapToFinishVisible() const override { return tapToFinish; }
    // Showing or hiding only adds a line to the call list; the tapToFinish flag that
    // isTapToFinishVisible reports stays as the test set it.
    void hideTapToFinishPopUp() override { calls.push_back("hideTapToFinish"); }
    void showTapToFinishPopUpinView(BuildingView*) override { calls.push_back("showTapToFinish"); }
    bool hasTimeCrystalToolTip() const override { return crystalTooltip; }
    void hideTimeCrystalToolTip() override { calls.push_back("hideCrystalTooltip"); }
    void showTimeCrystalToolTip(BuildingView*, ::tessaly::View*) override { calls.push_back("showCrystalTooltip"); }
    // The upgrade tooltip is kept as a flag instead of a call line, so a test sees the outcome of
    // the last call but not how many there were.
    void adjustBuildingUpgradeTooltip() override { upgradeTooltip = true; }
    void removeBuildingUpgradeTooltip() override { upgradeTooltip = false; }
    // Records the requested state but leaves the state field alone, so activeState keeps returning
    // the test's value after this call.
    void setStateOfBuilding(int s) override { calls.push_back("setStateOfBuilding " + std::to_string(s)); }

    BuildingController* parent = nullptr;
    int state = kFinished;
    double remain = 0;
    bool tapToFinish = false;
    bool crystalTooltip = false;
    bool upgradeTooltip = false;
    std::vector<std::string> calls;
};

// Everything outside the garden, written down as lines ("sound BuySell", "status 0 5 3", ...).
class RecordingHost final : public test::NullGardenEditHost {
public:
    RecordingHost(World& world, NotificationCenter& center)
        : m_world(world)
        , m_center(center)
    {
    }

    World* world() override { return &m_world; }
    ::tessaly::View* isoLayer() override { return layer.get(); }
    NotificationCenter& notifications() override { return m_center; }
    RunLoop& runLoop() override { return RunLoop::main(); }
    bool isMainApp() const override { return mainApp; }
    bool isTutorialMode() const override { return tutorial; }
    bool isSystemReady() const override { return systemReady; }
    bool isBuildingDragged() const override { return dragged; }
    bool isPad() const override { return pad; }
    bool isUpgradeBuildingEnabled() const override { return upgradesEnabled; }
    bool timeCrystalChaptersEnabled() const override { return crystalChapters; }
    int neighbourCount() const override { return neighbours; }
    // Ignores the screen point: the answer comes from groundCell alone. When that is empty the
    // method returns false and leaves both outputs untouched, so a caller must check the result
    // before reading them.
    bool getGridAtX(float x, float y, float& worldX, float& worldZ) const override
    {
        (void)x;
        (void)y;
        if (!groundCell)
            return false;
        const Vector2 w = m_world.translateToWorld(groundCell->first, groundCell->second);
        // The world point is two-dimensional, so its y component is what callers receive as the
        // ground's z.
        worldX = w.x;
        worldZ = w.y;
        return true;
    }
    ::tessaly::View* tutorialOverlay() const override { return overlay.get(); }
    void bringHUDsToFront() override { ++hudsToFront; }
    void addOverlayView(const Rect& rect, ::tessaly::View& parent, int tag) override
    {
        // The parent's subview list receives the view; the host logs only the tag, so the
        // rectangle has to be checked on the view itself.
        auto view = std::make_shared<::tessaly::View>(rect);
        view->setTag(tag);
        parent.addSubview(view);
        log.push_back("overlay " + std::to_string(tag));
    }
    std::string panelText(int key, const std::string& table) const override
    {
        // Builds a predictable text from its inputs: key 12 in table "panel" gives "panel.12", so
        // no text tables need loading.
        return table + "." + std::to_string(key);
    }
    std::optional<std::string> titleOfDecoration(const std::string& name) const override
    {
        auto found = titles.find(name);
        return found == titles.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void streamToImageView(const std::string& key, std::shared_ptr<ImageView>) override
    {
        log.push_back("stream " + key);
    }
    void playSound(const std::string& key) override { log.push_back("sound " + key); }
    void refreshQuests() override { log.push_back("refreshQuests"); }
    void startSelectPanel() override { log.push_back("startSelectPanel"); }
    void showUpgradeBuildingPopUp(std::shared_ptr<MuseumDecorationVO>, std::shared_ptr<DecorationVO>) override
    {
        log.push_back("upgradePopup");
    }
    void showBottomHud() override { log.push_back("showBottomHud"); }
    void hideBottomHud() override { log.push_back("hideBottomHud"); }
    // std::to_string writes six decimals and the first three characters are kept, which cuts
    // instead of rounding: 1.5 is logged as "zoom 1.5", 0.75 as "zoom 0.7".
    void zoom(float scale) override { log.push_back("zoom " + std::to_string(scale).substr(0, 3)); }
    std::shared_ptr<IBuildingGamePlayController> makeGamePlayController(bool wonder) override
    {
        log.push_back(wonder ? "wonderController" : "buildingController");
        // The host keeps no reference to this fake. A test that wants to read a controller's calls
        // can get it through the play argument of build instead.
        return std::make_shared<FakeEditPlay>();
    }
    bool primaryAnubisStamped() const override { return anubisStamped; }
    bool primaryAnubisReady() const override { return anubisReady; }
    void setSecondAnubisHandled(bool handled) override
    {
        // A bool prints as a digit here, so the line ends in 1 or 0, not true or false.
        log.push_back("secondAnubisHandled " + std::to_string(handled));
    }
    void showConstructionPopover(BuildingView*, ::tessaly::View*, int total, int remaining) override
    {
        log.push_back("construction " + std::to_string(total) + " " + std::to_string(remaining));
    }
    void hideConstructionPopover() override { log.push_back("hideConstruction"); }
    void showStatusPopover(BuildingView*, ::tessaly::View*, int status, int reputation, int upgradable) override
    {
        log.push_back(
            "status " + std::to_string(status) + " " + std::to_string(reputation) + " " + std::to_string(upgradable));
    }
    void showWonderStatusPopover(BuildingView*, ::tessaly::View*, int n, int required, int reputation) override
    {
        log.push_back(
            "wonderStatus " + std::to_string(n) + " " + std::to_string(required) + " " + std::to_string(reputation));
    }
    void hideStatusPopover() override { log.push_back("hideStatus"); }

    // Matches a whole line exactly and says nothing of order or repeats; a test that cares about
    // those has to look at log directly.
    bool has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    std::shared_ptr<::tessaly::View> layer = std::make_shared<::tessaly::View>(Rect { 0, 0, 1024, 768 });
    // Null until a test assigns it, so by default tutorialOverlay returns null.
    std::shared_ptr<::tessaly::View> overlay;
    bool mainApp = true, tutorial = false, systemReady = true, dragged = false, pad = true;
    bool upgradesEnabled = false, crystalChapters = false, anubisStamped = false, anubisReady = false;
    int neighbours = 0;
    int hudsToFront = 0;
    // The cell, in grid coordinates, that every ground lookup hits; empty means the lookup misses.
    std::optional<std::pair<int, int>> groundCell;
    std::map<std::string, std::string> titles;
    // Shared by the host's own methods and the fixture's post hook, in the order things happen.
    std::vector<std::string> log;

private:
    World& m_world;
    NotificationCenter& m_center;
};

// A 10 x 10 garden, a fresh machine listening on the test's centre, the real layouts.
class EditModeTest : public worldtest::WorldTest {
protected:
    static constexpr int kGrid = 10;

    void SetUp() override
    {
        WorldTest::SetUp();
        // Saved before the test folder is added, so that teardown can put back exactly the earlier
        // list; the folders are shared by the whole process.
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        world->updateGrid(kGrid, kGrid);
        host = std::make_unique<RecordingHost>(*world, center);
        machine = std::make_shared<ModeManager>(*host);
        machine->initializeListeners();
        // The world gets a raw pointer, which is why teardown clears it before letting go of the
        // machine.
        world->setModeManager(machine.get());
        center.setPostHook([this](const Notification& n) {
            static const std::set<std::string> watched { names::kTutorialStepNotification, "hideStatusPopover",
                "drawBottomDrawer", "resetModes", "placeOK", "placeFlip", "placeCancel", "editFlip", "showSellPopUp",
                "editInventory", "editSell" };
            // Other notifications are left out, so the log isn't filled with the input events the
            // test posts itself.
            if (!watched.count(n.name))
                return;
            // A plain notification gives "post placeOK"; a tutorial step also carries its step and
            // mode numbers, as in "post <name> 3 1".
            std::string line = "post " + n.name;
            if (n.name == names::kTutorialStepNotification)
                line += " " + std::to_string(n.userInfo[names::kTutorialStepKey].asInt()) + " "
                    + std::to_string(n.userInfo[names::kStepModeKey].asInt());
            host->log.push_back(line);
        });
    }

    void TearDown() override
    {
        // The hook writes to host->log through this fixture, so it has to go before the host does;
        // otherwise a later post would reach a null host.
        center.setPostHook({});
        world->setModeManager(nullptr);
        // Released before the host, because the machine was constructed with a reference to it.
        machine.reset();
        host.reset();
        ResourcePaths::setFolders(m_folders);
        WorldTest::TearDown();
    }

    // A placed building with a recording game-play controller.
    BuildingController* build(const std::string& key, int w, int h, int x, int z, const std::string& kind = "1",
        int rotation = 0, std::shared_ptr<FakeEditPlay>* play = nullptr)
    {
        auto controller = std::make_shared<FakeEditPlay>();
        // Hands the caller the same object the building uses, so the test can set its fields and
        // read its calls after creation.
        if (play)
            *play = controller;
        return world->createBuilding(
            worldtest::definition(key, w, h, kind), worldtest::placed(x, z, rotation), controller, 1);
    }
    // Finds the building by pointer identity and returns its current position in the world's list,
    // or -1 if it isn't there. That position is what tap and panStart take, so look it up again
    // after buildings are added or removed.
    int indexOf(const BuildingController* b) const
    {
        const auto& list = world->buildingControllers();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == b)
                return int(i);
        return -1;
    }

    void post(const char* name, Value info = {}) { center.post(name, nullptr, std::move(info)); }
    void startCreate(const std::shared_ptr<DecorationVO>& d)
    {
        // A null decoration posts an empty value with no dictionary at all, which lets a test
        // start create mode without an object.
        post(names::kCreateModeInitiated,
            d ? Value::dictionary({ { ModeManager::kObjectKey, ModeManager::objectValue(d) } }) : Value());
    }
    void startInventory(const std::shared_ptr<DecorationVO>& d, const std::string& stage)
    {
        // Unlike startCreate, there is no null branch here: the decoration goes to objectValue as
        // it is. The stage travels as a string.
        post(names::kInventoryModeInitiated,
            Value::dictionary(
                { { ModeManager::kObjectKey, ModeManager::objectValue(d) }, { ModeManager::kCurStageKey, stage } }));
    }
    void tap(int index)
    {
        post(GardenGestures::kSingleTap, Value::dictionary({ { GardenGestures::kBuildIndexKey, index } }));
    }
    void panStart(int index)
    {
        post(GardenGestures::kPanStarted, Value::dictionary({ { GardenGestures::kBuildIndexKey, index } }));
    }
    void panOn()
    {
        // The position is a fixed placeholder, since the host's ground lookup ignores coordinates;
        // set host->groundCell before calling to choose the cell.
        post(GardenGestures::kPanOn,
            Value::dictionary({ { GardenGestures::kPositionKey, Value::dictionary({ { "x", 1.0 }, { "y", 1.0 } }) } }));
    }
    void pinch(double scale)
    {
        post(GardenGestures::kHandlePinchEvent, Value::dictionary({ { GardenGestures::kScaleKey, scale } }));
    }

    // Compares all four components exactly, so green and red are both false for any other colour
    // or opacity.
    bool green() const { return machine->fakeBuildingColor() == std::array<float, 4> { 0, 1, 0, 0.8f }; }
    bool red() const { return machine->fakeBuildingColor() == std::array<float, 4> { 1, 0, 0, 0.8f }; }
    bool placementShown() { return machine->placementPopover().isShown(); }
    bool editShown() { return machine->editModePopUp().isShown(); }
    bool flipEnabled() { return machine->placementPopover().flipButton->isEnabled(); }
    bool acceptEnabled() { return machine->placementPopover().acceptButton->isEnabled(); }
    int barViews() const
    {
        int n = 0;
        // Looks only at direct children of the layer; each comparison adds 1 for a matching tag
        // and 0 otherwise.
        for (const auto& v : host->layer->subviews())
            n += v->tag() == ModeSelect::kTag;
        return n;
    }

    // Declared before the machine because members are destroyed in reverse order, so the machine's
    // pointer is dropped first even if TearDown didn't run.
    std::unique_ptr<RecordingHost> host;
    std::shared_ptr<ModeManager> machine;

private:
    std::vector<std::filesystem::path> m_folders;
};

} // namespace tessaly::editmode
