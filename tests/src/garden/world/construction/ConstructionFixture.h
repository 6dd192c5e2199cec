/*
 * Lets tests drive a building's construction by hand. A test places a piece, moves the server
 * clock, ticks the controller and reads the result from the host's log, the layer posts, the queue
 * or the held server calls. The two hosts stand in for the surroundings: one records what the
 * controller asks for, the other serves the popovers. Setting the clock moves nothing by itself; a
 * tick has to follow. The destructor settles held calls and empties the world before it restores
 * the resource folders.
 */
#pragma once

// Construction timers over the garden fixture's world: a recording host for everything outside
// the garden, the server clock of the game model, the layer posts and the held finish calls.

#include "GardenFixture.h"
#include "foundation/RunLoop.h"
#include "garden/world/BuildingGamePlayController.h"
#include "garden/world/IConstructionHost.h"
#include "garden/world/IGardenEditHost.h"
#include "garden/world/MuseumUpgradeDecoration.h"
#include "garden/world/TapToFinish.h"
#include "shell/ViewManager.h"
#include "src/garden/world/NullGardenEditHost.h"
#include "ui/ResourcePaths.h"
#include "ui/View.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// Calls are written to one log as text in the order they arrive, and the answers come from public
// fields that a test may change between two ticks.
class RecordingConstructionHost final : public IConstructionHost {
public:
    View* isoLayer() override { return layer.get(); }
    int gardenOwnership() const override { return ownership; }
    bool timeCrystalChaptersEnabled() const override { return crystalChapters; }
    bool isUpgradeBuildingEnabled() const override { return upgrades; }
    std::string languageFolder() const override { return language; }
    void playSound(const std::string& key) override { log.push_back("sound " + key); }
    void queueAward(int x, int z, const std::string& text, int effect, int icon) override
    {
        // Cell 1,2 with text "+50", effect 1 and icon 5 becomes "award 1,2 +50 1 5".
        log.push_back("award " + std::to_string(x) + "," + std::to_string(z) + " " + text + " " + std::to_string(effect)
            + " " + std::to_string(icon));
    }
    void updateReputationGain() override { log.push_back("reputationGain"); }
    void bringHUDsToFront() override { }
    void applyGameFont(View&) override { }
    void hideEditPopoverOver(const BuildingController*) override { log.push_back("hideEditPopover"); }
    void showTimeCrystalToolTip(BuildingView*) override { log.push_back("crystalTooltip"); }
    void hideTimeCrystalToolTip(BuildingView*) override { log.push_back("hideCrystalTooltip"); }
    void showUpgradeTooltip(BuildingView*) override { log.push_back("upgradeTooltip"); }
    void hideUpgradeTooltip(BuildingView*) override { log.push_back("hideUpgradeTooltip"); }
    void openPopup(const std::string& className, const Value& data) override
    {
        // The described data is part of the entry, so a test can look for a key in it but has to
        // match the class name as a prefix.
        log.push_back("popup " + className + " " + data.describe());
    }

    bool isTutorialMode() const override { return tutorialMode; }
    void tutorialBuildingDue(View& tapToFinishView) override
    {
        log.push_back("tutorialBuildingDue");
        // The pointer doesn't own the view, so it is good only while the tap-to-finish popup
        // behind it lives.
        dueViews.push_back(&tapToFinishView);
    }
    void showBottomHud() override { log.push_back("showBottomHud"); }

    // Counts entries equal to the whole text; a prefix such as "award" alone finds nothing.
    int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

    std::shared_ptr<View> layer = std::make_shared<View>();
    // The defaults describe the plain case: the player's own garden, no crystal chapters, no
    // upgrades, no tutorial. A test switches on just what it is about.
    int ownership = kOwnGarden;
    bool crystalChapters = false;
    bool upgrades = false;
    std::string language = "en/";
    bool tutorialMode = false;
    std::vector<std::string> log;
    std::vector<View*> dueViews;
};

// Garden edit mode's host as the popovers use it: texts as "t<key>", the upgrade switch, the
// upgrade popup.
class RecordingEditHost final : public NullGardenEditHost {
public:
    // Keeps references, so the world, the notification center and the layer must outlive this
    // host.
    RecordingEditHost(World& world, NotificationCenter& center, View& layer)
        : m_world(world)
        , m_center(center)
        , m_layer(layer)
    {
    }
    World* world() override { return &m_world; }
    View* isoLayer() override { return &m_layer; }
    NotificationCenter& notifications() override { return m_center; }
    RunLoop& runLoop() override { return RunLoop::main(); }
    // Reports that no grid cell was found and leaves both output arguments untouched.
    bool getGridAtX(float, float, float&, float&) const override { return false; }
    void addOverlayView(const Rect&, View&, int) override { }
    bool isUpgradeBuildingEnabled() const override { return upgrades; }
    std::string panelText(int key, const std::string& table) const override
    {
        (void)table;
        // The table is ignored: key 1 gives "t1" whichever table is asked for.
        return "t" + std::to_string(key);
    }
    void showUpgradeBuildingPopUp(std::shared_ptr<MuseumDecorationVO>, std::shared_ptr<DecorationVO>) override
    {
        ++upgradePopups;
    }

    bool upgrades = true;
    int upgradePopups = 0;

private:
    World& m_world;
    NotificationCenter& m_center;
    View& m_layer;
};

class ConstructionFixture : public GardenFixture {
protected:
    // With these two values a building finishes at 1060 and is due from 1061.
    static constexpr std::int64_t kCreated = 1000;
    static constexpr int kBuildTime = 60;

    ConstructionFixture()
    {
        // The folders are saved before the test folder is added, so the destructor can put back
        // the exact earlier list.
        m_folders = ResourcePaths::folders();
        ResourcePaths::addFolder(TESSALY_TEST_RESOURCES_DIR);
        for (const char* name : { ViewManager::kActivateIsoLayer, ViewManager::kInactivateIsoLayer })
            m_tokens.push_back(
                center.observe(name, nullptr, [this](const Notification& n) { layerPosts.push_back(n.name); }));
        // The clock starts at the creation time of placed pieces, which gives a new building its
        // full 60 seconds.
        setServerTime(kCreated);
    }

    ~ConstructionFixture() override
    {
        // A copy of the list, so answering a call can't disturb the loop that walks over it.
        const auto held = m_net->heldCalls();
        for (const auto& call : held)
            answerError(call, 500, "notify");
        world->removeAllBuilding();
        m_tokens.clear();
        ResourcePaths::setFolders(m_folders);
    }

    void setServerTime(std::int64_t seconds) { game()->m_currentServerTime = seconds; }

    // An ordinary building definition: kind 7 unless told, built in kBuildTime seconds.
    std::shared_ptr<DecorationVO> building(const std::string& did, const std::string& kind = "7",
        std::optional<std::string> gold = std::string("0"), const std::string& reputation = "0")
    {
        auto d = define(did, kind, 2, 2);
        d->build_time = std::to_string(kBuildTime);
        // A price of nullopt stays missing in the definition, which is not the same input as the
        // text "0".
        d->real_cash_cost = std::move(gold);
        d->reputation = reputation;
        return d;
    }

    // Places a piece with a fresh construction controller.
    std::shared_ptr<BuildingGamePlayController> place(
        const std::shared_ptr<DecorationVO>& d, int mdid = 7, int stage = 0, bool honoursCheat = isDeveloperBuild())
    {
        auto record = piece(mdid, *d->did, 1, 2);
        record->cur_stage = stage;
        // The creation time is fixed, whatever the clock says: a piece placed when the clock
        // already stands at 1061 is overdue at its first tick.
        record->created_time = std::int32_t(kCreated);
        auto controller = std::make_shared<BuildingGamePlayController>(hostPtr, honoursCheat);
        world->createBuilding(d, record, controller, 1);
        return controller;
    }

    bool inQueue(const std::shared_ptr<BuildingGamePlayController>& c) const
    {
        return std::find(gameView.queue.begin(), gameView.queue.end(), c) != gameView.queue.end();
    }

    static bool tapShown(const BuildingGamePlayController& c)
    {
        // Asks whether the view is loaded before touching it, and counts it as shown only while it
        // has a parent view.
        return c.tapToFinishPopup() && c.tapToFinishPopup()->isViewLoaded()
            && c.tapToFinishPopup()->view()->superview() != nullptr;
    }

    int posts(const char* name) const { return int(std::count(layerPosts.begin(), layerPosts.end(), name)); }

    // Takes a due building to its finish call.
    std::shared_ptr<AMFRemotingCall> tapToFinish(const std::shared_ptr<BuildingGamePlayController>& c)
    {
        // One second past the finish, since at 1060 itself the building is not yet due.
        setServerTime(kCreated + kBuildTime + 1);
        c->tick();
        // No popup means the building did not fall due, for example because it was built at once;
        // callers check for null before they use the call.
        if (!c->tapToFinishPopup())
            return nullptr;
        c->tapToFinishPopup()->tapToFinishPressed();
        return heldCall(MuseumUpgradeDecoration::kCommand);
    }

    // Shared with each controller that place() creates. The reference below is a shorthand for it
    // and relies on being declared after it.
    std::shared_ptr<RecordingConstructionHost> hostPtr = std::make_shared<RecordingConstructionHost>();
    RecordingConstructionHost& host = *hostPtr;
    std::vector<std::string> layerPosts;

private:
    std::vector<std::filesystem::path> m_folders;
    std::vector<ObserverToken> m_tokens;
};

} // namespace tessaly::test
