/*
 * Lets a test drive the building drawer or a single tile and read back what it caused. Pieces are
 * described with Def, turned into records by define(), and shown through tile() or openDrawer();
 * the player and host state a test needs is set before that. The effects gather in order in three
 * logs: the host's calls, the opened popups and the posted notifications. A test that acts more
 * than once clears them in between. Shop purchases stay pending until the test answers them.
 */
#pragma once

#include "HudFixture.h"

#include "garden/hud/BuildingDrawerController.h"
#include "garden/hud/BuildingDrawerTile.h"
#include "garden/hud/IBuildingDrawerHost.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

#include <map>

namespace tessaly::test {

// The drawer's outside ends, recorded; the grid and the neighbours are what the test says.
class RecordingDrawerHost : public IBuildingDrawerHost {
public:
    bool isTutorialMode() const override { return tutorial; }
    bool iPad() const override { return pad; }
    // to_string writes six decimals and three characters are kept, so 0.5 is logged as "zoom 0.5"
    // and 1.25 as "zoom 1.2".
    void zoom(float scale) override { calls.push_back("zoom " + std::to_string(scale).substr(0, 3)); }
    void playSound(const std::string& sound) override { calls.push_back("sound " + sound); }
    void trackPageview(const std::string& page) override { calls.push_back("page " + page); }
    GridSize gardenGridSize() const override { return grid; }
    int neighbourCount() const override { return neighbours; }
    void buildUserGardenWith(const Value& data, const std::shared_ptr<DecorationVO>& expansion) override
    {
        // Only the number of pieces is logged, and anything but an array counts as 0. Without an
        // expansion the size reads "-".
        const Value& pieces = data["museumdecorations"];
        calls.push_back("build " + std::to_string(pieces.isArray() ? pieces.size() : 0) + " pieces at "
            + (expansion ? std::to_string(expansion->m_width) + "x" + std::to_string(expansion->m_height) : "-"));
        // Takes on the new size as a real garden would, so that the drawer, asking for the grid
        // afterwards, offers the next expansion.
        if (expansion)
            grid = { expansion->m_width, expansion->m_height };
    }
    void setTapMeBannerVisibility(bool visible) override
    {
        calls.push_back(visible ? "banner shown" : "banner hidden");
    }
    void releaseBuildingDrawer() override
    {
        calls.push_back("release");
        // Drops only the host's own reference; a test that holds the drawer keeps it alive and can
        // still look at it.
        open.reset();
    }
    // Opens nothing: it hands back what openDrawer() stored, or null before that and after a
    // release.
    std::shared_ptr<BuildingDrawerController> openBuildingDrawer() const override { return open; }

    bool tutorial = false;
    bool pad = true;
    GridSize grid { 8, 8 };
    int neighbours = 0;
    std::shared_ptr<BuildingDrawerController> open;
    std::vector<std::string> calls;
};

// A popup opened by class name that keeps its data.
class KeptPanel : public BasePanel {
public:
    struct Opened {
        std::string name;
        Value data;
    };
    // The log is borrowed from the fixture, so an entry stays readable after its panel has closed.
    KeptPanel(std::vector<Opened>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    // Logs at the moment of opening, then supplies a small blank view and reports success, so the
    // popup counts as opened without its real layout.
    bool initWithDict(const Value& data) override
    {
        m_log.push_back({ m_name, data });
        setView(std::make_shared<View>(Rect { 0, 0, 10, 10 }));
        return true;
    }
    // A popup opened without data is logged too, with a null value, so counts stay right.
    bool init() override { return initWithDict(Value()); }

private:
    std::vector<Opened>& m_log;
    std::string m_name;
};

// The drawer and its tiles over their real layouts and texts, with fresh models, the recording
// host, popups that keep their data, a held shop call and a log of the notifications they post.
class DrawerFixture : public HudFixture {
protected:
    static constexpr const char* kKeptPopups[] = { "AddMoreNeighborPopUp", "GenericPopUp", "SocialPopUp" };
    // Only these names reach the posted log. A test that expects another notification has to add
    // it here first.
    static constexpr const char* kWatched[] = { "inventoryModeInitiated", "createModeInitiated", "editModeInitiated",
        "resetModes", "TutorialStepNotification" };

    DrawerFixture()
    {
        for (const char* name : kKeptPopups)
            m_views->registerPopupClass(name, [this, name] { return std::make_shared<KeptPanel>(popups, name); });
        // The real shop action is replaced by one that waits, so a test can look at the state
        // before the reply and then choose success or failure.
        m_actions->registerAction(HOGShopBuyItemDataAction::kClassName,
            [] { return std::make_shared<HeldAction>(HOGShopBuyItemDataAction::kClassName); });
        // The same recorder is also passed directly to tiles and drawers, so calls land in one log
        // by either route.
        m_garden->parts().buildingDrawerHost = drawerHost;
        for (const char* name : kWatched)
            NotificationCenter::defaultCenter().addObserver(name, nullptr, this, [this](const Notification& n) {
                posted.push_back({ n.name, n.sender, n.userInfo });
            });
        // 30 xp is exactly the fourth threshold. A piece with unlockLevel 4 is therefore open and
        // one with 5 is locked.
        setLevels({ 0, 10, 20, 30, 40, 50 });
        user()->setXp(30); // level 4
        user()->setIngameCash(5000);
        user()->setRealCash(50);
        user()->setMuseumDecorationsArray({});
        user()->setUserInventory({});
    }
    ~DrawerFixture() override
    {
        // The default centre outlives the fixture and its observers capture this, so a later post
        // would otherwise write into a destroyed log.
        NotificationCenter::defaultCenter().removeObserver(this);
        drawerHost->open.reset();
    }

    // Did and kind have no defaults; the rest describe a plain piece for 100 silver, 1 x 1, on
    // sale from level 1. Designated initialisers must follow the order of these fields.
    struct Def {
        int did;
        int kind;
        int silver = 100;
        int gold = 0;
        int width = 1;
        int height = 1;
        int unlockLevel = 1;
        int neighbours = 0;
        const char* inShop = "1";
        int upgradable = 0;
        int order = 0;
    };
    // Each call makes a new record, even for a did already defined, and the map then holds the
    // newest. The record is returned so that a test can set further fields on it.
    std::shared_ptr<DecorationVO> define(const Def& d)
    {
        auto definition = std::make_shared<DecorationVO>();
        definition->did = std::to_string(d.did);
        definition->name = "piece_" + std::to_string(d.did);
        definition->kind = std::to_string(d.kind);
        definition->image_path = "piece_" + std::to_string(d.did);
        definition->ingame_cash_cost = std::to_string(d.silver);
        definition->real_cash_cost = std::to_string(d.gold);
        definition->m_width = d.width;
        definition->m_height = d.height;
        definition->length = std::to_string(d.height);
        definition->unlock_level = std::to_string(d.unlockLevel);
        definition->neighbor_req = std::to_string(d.neighbours);
        definition->available_in_shop = d.inShop;
        definition->is_upgradable = std::to_string(d.upgradable);
        definition->reputation = "10";
        definition->xp = "25";
        definition->build_time = "3600";
        // An order of 0 means not given and falls back to the did, so 1501 sorts as 1501.
        definition->display_order = Value(std::int64_t(d.order ? d.order : d.did));
        definitions[d.did] = definition;
        // Records are handed over one by one and earlier ones stay known: the expansion tests
        // define 1502 last and still see 1501 listed.
        game()->setDecorationDictionary({ definition });
        return definition;
    }
    // Nothing placed, nothing stored.
    void clearPieces()
    {
        // Takes the first piece off until none is left; a missing list ends the loop at once.
        while (user()->museumDecorations() && !user()->museumDecorations()->empty())
            user()->removeFromUserMuseumDecorationList(user()->museumDecorations()->front());
        user()->setUserInventory({});
    }
    // Only builds the record. The caller makes it stored or placed by passing it to the user's
    // inventory or museum list.
    std::shared_ptr<MuseumDecorationVO> piece(int did, int stage, int mdid)
    {
        auto record = std::make_shared<MuseumDecorationVO>();
        record->mdid = mdid;
        record->did = Value(std::to_string(did));
        record->cur_stage = stage;
        return record;
    }

    std::shared_ptr<BuildingDrawerController> openDrawer(int tab)
    {
        auto drawer = BuildingDrawerController::create(m_views, drawerHost);
        m_views->isoLayer()->addSubview(drawer->view());
        // The host knows the drawer before a tab is picked, so code that asks for the open drawer
        // while the tab loads finds it.
        drawerHost->open = drawer;
        drawer->setHighlight(tab);
        layOut(*drawer);
        return drawer;
    }
    // Forces the layout now, so a test can ask for a row's tile straight after opening.
    static void layOut(BuildingDrawerController& drawer) { drawer.tableView()->layoutSubviews(); }
    // The listed definitions' dids, in strip order (the energy row is not a record).
    static std::vector<int> dids(const BuildingDrawerController& drawer)
    {
        std::vector<int> out;
        for (const auto& row : drawer.pTiles())
            out.push_back(std::stoi(row.building->did.value_or("0")));
        return out;
    }
    // Defines the piece and loads the tile in one go. A test that must change the record or the
    // stage before loading builds its tile by hand.
    std::shared_ptr<BuildingDrawerTile> tile(const Def& d)
    {
        auto made = BuildingDrawerTile::initWithDecorationInfo(define(d), m_views, drawerHost);
        made->loadTileData();
        return made;
    }
    // A missing view counts as not shown, so expecting false here does not prove that the view
    // exists.
    static bool shown(const std::shared_ptr<View>& view) { return view && !view->isHidden(); }
    static std::string drawerText(int key) { return BasePanel::panelText(key, "BuildDrawer"); }
    static std::string tileText(int key) { return BasePanel::panelText(key, "BuildTile"); }
    bool overlayWithTag(int tag) const
    {
        View* found = m_views->isoLayer()->viewWithTag(tag);
        // The search may hit the iso layer itself, which is no overlay.
        return found && found != m_views->isoLayer().get();
    }

    struct Posted {
        std::string name;
        // Kept as a bare address, meant for comparing with the expected sender and not for reading
        // through.
        const void* sender;
        Value info;
    };
    std::vector<std::string> postedNames() const
    {
        std::vector<std::string> out;
        for (const auto& p : posted)
            out.push_back(p.name);
        return out;
    }

    std::shared_ptr<RecordingDrawerHost> drawerHost = std::make_shared<RecordingDrawerHost>();
    std::map<int, std::shared_ptr<DecorationVO>> definitions;
    std::vector<KeptPanel::Opened> popups;
    std::vector<Posted> posted;
};

} // namespace tessaly::test
