/*
 * Sets up the upgrade popup with its real classes while the edges around it are replaced by
 * recorders. Server actions become held calls that wait until a test answers them with success or
 * failure, and popups opened by name, notifications, sounds, streamed pictures and partner reports
 * land in lists. The constructor installs these hooks and a small catalogue with a player and one
 * building; the helpers then fill requirement rows, holdings and results before open() brings up
 * the popup. Because opening waits for an inventory call, open() answers that call itself. The
 * destructor undoes the hooks that reach beyond the fixture.
 */
#pragma once

#include "src/garden/hud/HudFixture.h"

#include "amf/KeyedDecoder.h"
#include "garden/hud/MaterialActions.h"
#include "garden/hud/MaterialManager.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "garden/hud/UpgradeRequirementTile.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IPartnerReporter.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "server/vo/UpgradeResultVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "ui/Button.h"

namespace tessaly::test {

// Keeps consumption reports and drops the login and order calls.
class RecordingPartner : public IPartnerReporter {
public:
    void updateUserLoginCount() override { }
    void userConsume(const std::optional<std::string>& type, const std::string& ybl, const std::string& product,
        const std::string& level, const std::string& saleType) override
    {
        // Tests compare these five values by position: type, ybl, product, level, saleType. A
        // report without a type is stored with an empty first value.
        reports.push_back({ type.value_or(""), ybl, product, level, saleType });
    }
    void userOrder(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
        const std::string&, const std::string&, const std::string&) override
    {
    }
    std::vector<std::vector<std::string>> reports;
};

// The upgrade popup over its real layouts: held server calls, recorded popups opened by name,
// notifications, sounds and partner reports; a building definition (kind 7, sub-kind 1, 2 x 2,
// four stages) and the four materials (timber, brick, glazed tile, time crystal).
class UpgradeFixture : public HudFixture {
protected:
    // Calls to these actions stay open until a test ends them, which allows checks on the state
    // between request and answer.
    static constexpr const char* kHeld[] = { GetMaterialsAction::kClassName, GetNonPlaceableInventoryAction::kClassName,
        UpgradeStageAction::kClassName, SendMaterialRequestAction::kClassName, HOGShopBuyItemDataAction::kClassName };
    // Popups that the code under test opens by name. A logging panel takes their place, so a test
    // sees in `opened` that one was asked for without its layout being built.
    static constexpr const char* kRecorded[]
        = { "LevelUpgradePopup", "UpgradeBuildingTooltipController", "MaterialGiftPopup", "GiftSentPopup" };
    static constexpr const char* kWatched[] = { "inactivateIsoLayer", "activateIsoLayer", "updateUpgradedBuilding",
        "updateTimeCrystalConstruction", "notificationMaterialGiftSent" };
    // Written into `posted` as the start-up load reports, among the watched notifications.
    static constexpr const char* kStartupReport = "(start-up report)";

    UpgradeFixture()
    {
        // The factories are registered before any popup is opened, so the actions started by name
        // from here on are the held ones.
        for (const char* name : kHeld)
            m_actions->registerAction(name, [name] { return std::make_shared<HeldAction>(name); });
        m_views->registerPopupClass(
            UpgradeBuildingPopUp::kClassName, [] { return std::make_shared<UpgradeBuildingPopUp>(); });
        for (const char* name : kRecorded)
            m_views->registerPopupClass(name, [this, name] { return std::make_shared<LoggedPanel>(opened, name); });
        ViewManager::Hooks hooks;
        hooks.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        hooks.streamToImageView
            = [this](const std::string& key, std::shared_ptr<ImageView>) { streamed.push_back(key); };
        m_views->setHooks(hooks);
        // Of the four services the partner reporter alone is supplied; the others stay null.
        m_serverSession->objects().gameServices = GameServices { nullptr, partner, nullptr, nullptr };
        for (const char* name : kWatched)
            m_tokens.push_back(NotificationCenter::defaultCenter().observe(
                name, nullptr, [this](const Notification& n) { posted.push_back(n.name); }));
        // The preloader is reached through a reference that outlives this object, so the earlier
        // one is kept and put back by the destructor.
        m_previousPreloader = UpgradeBuildingPopUp::artPreloader();
        UpgradeBuildingPopUp::artPreloader() = [this](const std::shared_ptr<DecorationVO>& d) {
            preloaded.push_back(d && d->image_path ? *d->image_path : "");
        };

        // The expected amounts in the tests rest on these prices, silver before gold: 1601 costs
        // 50 or 1, 1602 costs 80 or 1, 1603 costs 0 or 2, and 1604, of kind 11, costs 0 or 3. The
        // building 1201 is 2 x 2 with four stages.
        game()->setDecorationDictionary({ definition("1201", "7", "1", 2, "2", "4"), material("1601", "10", "50", "1"),
            material("1602", "10", "80", "1"), material("1603", "10", "0", "2"), material("1604", "11", "0", "3") });
        // Real cash is the gold and in-game cash the silver. The reputation of 30 and experience
        // of 50 are the starting points from which the award texts are computed.
        user()->setRealCash(100);
        user()->setIngameCash(1000);
        user()->setReputation(30);
        user()->setXp(50);
        // At stage 1 the next upgrade leads to stage 2, which is the level the requirement rows in
        // the tests are written for.
        building = std::make_shared<MuseumDecorationVO>();
        building->mdid = 5;
        building->did = Value("1201");
        building->cur_stage = 1;
        building->m_x = 4;
        building->m_z = 6;
    }
    ~UpgradeFixture() override
    {
        // The popup is closed first, while the hooks it may use are still in place; the preloader
        // captures this fixture and must not remain installed after it.
        m_views->closePopup(UpgradeBuildingPopUp::kClassName);
        UpgradeBuildingPopUp::artPreloader() = m_previousPreloader;
        m_serverSession->objects().gameServices.reset();
        m_garden->materials().reset();
    }

    static std::shared_ptr<DecorationVO> definition(const char* did, const char* kind, const char* subkind, int width,
        const char* length, const char* stages, bool crystal = false)
    {
        // The width is passed as a number and the length as text, so the decoder has to accept
        // both forms. Title, picture and reputation are the same for every definition made here.
        return std::make_shared<DecorationVO>(KeyedDecoder(Value::dictionary({ { "did", did }, { "kind", kind },
            { "subkind", subkind }, { "width", width }, { "length", length }, { "is_upgradable", stages },
            { "reputation", "10" }, { "title", "凉亭" }, { "image_path", "bld_pavilion" },
            { "resource_path", "bld_pavilion" }, { "is_crystal_building", crystal } })));
    }
    // Picture and resource path are both derived from the did: 1601 gives "mat_1601", which
    // reappears in the streamed thumbnail's path.
    static std::shared_ptr<DecorationVO> material(
        const char* did, const char* kind, const char* silver, const char* gold)
    {
        return std::make_shared<DecorationVO>(KeyedDecoder(Value::dictionary({ { "did", did }, { "kind", kind },
            { "ingame_cash_cost", silver }, { "unlock_cost", gold }, { "title", std::string("材料") + did },
            { "image_path", std::string("mat_") + did }, { "resource_path", std::string("mat_") + did } })));
    }
    // An untyped requirement row as a reply carries one.
    static Value row(const char* level, const char* size, const char* material, bool silver, const char* count,
        const char* subkind = "1")
    {
        // `level` is the stage the row leads to and `size` a footprint id, where "0" applies to
        // all footprints and "4" to 2 x 2. Numbers and flags are text, is_silver being "1" or "0".
        return Value::dictionary({ { "urid", "0" }, { "kind", "7" }, { "subkind", subkind }, { "level", level },
            { "size", size }, { "material", material }, { "is_silver", silver ? "1" : "0" }, { "count", count } });
    }
    void setRows(std::vector<Value> rows)
    {
        // The rows pass through the same record conversion as typed requirement data before the
        // game builds its tables from them.
        game()->initializeDecorationUpgradeRequirements(recordsOf<UpgradeRequirementVO>(Value::array(rows)));
    }
    void setHoldings(std::vector<std::pair<const char*, int>> holdings)
    {
        // The list stands for the whole inventory: a material left out counts as none held,
        // whatever an earlier call set. The kind follows the did, 11 for the crystal 1604 and 10
        // for the others.
        std::vector<std::shared_ptr<UserNonPlaceableVO>> list;
        for (const auto& [did, count] : holdings) {
            auto holding = std::make_shared<UserNonPlaceableVO>();
            holding->did = did;
            holding->kind = std::string(did) == "1604" ? "11" : "10";
            holding->count = std::to_string(count);
            list.push_back(holding);
        }
        game()->updateNonplaceableInventory(list);
    }
    // Stores a single result for kind 7, sub-kind 1, which matches the building 1201.
    void setResult(const char* level, const char* xp, const char* reputation)
    {
        auto result = std::make_shared<UpgradeResultVO>();
        result->kind = "7";
        result->subkind = "1";
        result->level = level;
        result->xp = xp;
        result->reputation = reputation;
        std::vector<std::shared_ptr<UpgradeResultVO>> results = { result };
        game()->updateUpgradeResults(results);
    }
    std::shared_ptr<HeldAction> held(const std::string& name) const
    {
        // Searches from the newest call back and skips those already answered, so a repeated
        // request finds the pending one and not its finished predecessor. Null means that no such
        // call is waiting.
        for (auto it = HeldAction::started().rbegin(); it != HeldAction::started().rend(); ++it) {
            if ((*it)->name == name && !(*it)->hasEnded())
                return *it;
        }
        return nullptr;
    }
    // Opens the popup for `building` through the manager and answers its inventory call.
    std::shared_ptr<UpgradeBuildingPopUp> open(std::shared_ptr<DecorationVO> decoration = nullptr)
    {
        // Without an argument the catalogue's own 1201 is used.
        if (!decoration)
            decoration = game()->getDecorationWithDid(1201);
        // A refusal by the manager and an absent inventory call both give null, so callers assert
        // the result before using it.
        if (!MaterialManager::sharedInstance()->showUpgradeBuildingPopUp(building, decoration))
            return nullptr;
        auto inventory = held(GetNonPlaceableInventoryAction::kClassName);
        if (!inventory)
            return nullptr;
        // The empty answer carries no inventory, so the holdings set by the test remain as they
        // are.
        inventory->success(Value::dictionary());
        advance(0.01); // the tiles fill on the next pass
        return popup();
    }
    std::shared_ptr<UpgradeBuildingPopUp> popup() const
    {
        return std::dynamic_pointer_cast<UpgradeBuildingPopUp>(
            m_views->getPopupIfOpen(UpgradeBuildingPopUp::kClassName));
    }
    bool overlay(int tag) const
    {
        // The tag search includes the view it starts from, so a hit on the popup layer itself does
        // not count as an overlay.
        View* found = m_views->popupLayer()->viewWithTag(tag);
        return found && found != m_views->popupLayer().get();
    }
    static std::vector<std::string> shownControls(const UpgradeRequirementTile& tile)
    {
        std::vector<std::string> shown;
        // The names come out in this fixed order, whatever the layout, and expected lists have to
        // follow it.
        const std::pair<const char*, std::shared_ptr<View>> named[]
            = { { "complete", tile.completeLabel }, { "buySilver", tile.buySilverButton },
                  { "buyGold", tile.buyGoldButton }, { "ask", tile.m_askFriendsButton } };
        for (const auto& [name, view] : named) {
            if (!view->isHidden())
                shown.push_back(name);
        }
        return shown;
    }

    std::shared_ptr<MuseumDecorationVO> building;
    std::shared_ptr<RecordingPartner> partner = std::make_shared<RecordingPartner>();
    std::vector<std::string> posted, sounds, streamed, preloaded;
    // Hands the start-up load a completion that writes into `posted`, which puts it in sequence
    // with the notifications.
    StartupDone report()
    {
        return StartupDone([this] { posted.push_back(kStartupReport); });
    }
    // Declared after `posted`, so the tokens are destroyed before the list their observers write
    // to.
    std::vector<ObserverToken> m_tokens;
    UpgradeBuildingPopUp::ArtPreloader m_previousPreloader;
};

} // namespace tessaly::test
