/*
 * Builds the demo game's server replies as Value trees and writes them as JSON files. Small
 * helpers make single records from the tables of buildings, stories and placements;
 * bootstrapRecord and storiesRecord gather them, and the ...Reply methods wrap them in the
 * envelope each command uses. addTo pairs the replies with their commands, and addReplies converts
 * and stores them, also for callers with replies of their own. The numbers are tied together
 * across records, such as experience, levels, piece ids and item ids, so a change in one place
 * often needs its match elsewhere.
 */
#include "DemoGameData.h"

#include "DemoPromotions.h"
#include "ReplyValues.h"

#include "AmfJson.h"
#include "ContentLayout.h"
#include "DemoBuildings.h"
#include "DemoStories.h"
#include "DemoUpgrades.h"
#include "server/WireKinds.h"

#include <string>
#include <utility>

namespace tessaly::content {

namespace {

// Many members of these records carry numbers as decimal text while others are real numbers, often
// side by side in one record. This helper marks the text ones; swapping the two forms changes the
// type in the reply.
Value text(int number)
{
    return Value(std::to_string(number));
}

// An invitation incentive of the bootstrap record.
Value incentive(const char* event, int type, int amount, int left)
{
    return record("IncentiveVO",
        { { "event_name", event }, { "reward_type", type }, { "reward_amount", amount }, { "remaining_limit", left } });
}

// The expansion the demo player owns, and the side of the garden a new player starts with.
constexpr int kLargerGardenDid = 1502;
constexpr int kStartingSide = 8;
// Far enough ahead to keep the demo's offers open, still a 32-bit time.
constexpr int kOfferEnd = 2145000000;
// Long enough ago that every placed building has finished its construction.
constexpr int kPlacedAt = 1300000000;

// A wonder's stages as stage records; the first stage's "req_friends" is what finishing it needs.
Value wonderStages(const DemoBuilding& building)
{
    // Other kinds still get the member, as an empty list.
    Value stages = Value::array();
    if (building.kind != kWonder)
        return stages;
    const std::string name(building.name);
    for (int stage = 1; stage <= 3; ++stage) {
        // The stage's id is the did with the stage appended as a digit: did 1101 would give 11011,
        // 11012 and 11013. That stays unique while stages are below 10. The friends needed grow
        // with the stage, so 2 neighbours mean 2, 4 and 6.
        stages.append(record("WonderStageVO",
            {
                { "wsid", text(building.did * 10 + stage) },
                { "did", text(building.did) },
                { "name", name },
                { "desc", building.description.zhCn },
                { "viral_desc", building.title.zhCn },
                { "image_path", name },
                { "req_friends", text(building.neighbours * stage) },
            }));
    }
    return stages;
}

// The pavilion and the pagoda are upgraded to stage 4 (their requirement rows are in
// DemoUpgrades, the pagoda's under sub-kind 2); other buildings stand at their only stage.
constexpr std::string_view kPagodaName = "bld_pagoda";

// The tests run from special to general: the two names win over everything, then the crystal
// building gets "1" whatever its kind, and only then does the kind decide.
const char* upgradeStages(const DemoBuilding& b)
{
    if (b.name == "bld_pavilion" || b.name == kPagodaName)
        return "4";
    if (b.did == kCrystalBuildingDid)
        return "1";
    return b.kind == kBuilding ? "1" : "0";
}

// Makes the shop definition of one building. Materials, time crystals, the time machine and the
// starting garden are marked as not available in the shop; everything else is. The sub-kind is "2"
// for the pagoda, "3" for the crystal building and "1" for the rest, which must fit the
// requirement rows kept elsewhere by sub-kind.
Value definition(const DemoBuilding& b, int displayOrder)
{
    // An expansion has no picture file of its own to load, so its resource path is left empty; its
    // image path is still set.
    const bool hasArt = b.kind != kExpansion;
    // Two prices are derived. The unlock cost is the gold price or, without one, the silver price
    // divided by 200 and rounded up: 200 silver gives 1, 201 gives 2, and 0 stays 0. Finishing at
    // once costs one unit more than the full half hours of building time: 600 seconds give 1, 3600
    // give 3, and no building time gives 0. The 1800 here is the same as
    // "instant_finish_time_per_unit" in bootstrapRecord, so change both together.
    return record("DecorationVO",
        {
            { "did", text(b.did) },
            { "name", b.name },
            { "kind", text(b.kind) },
            { "source_info", "" },
            { "art_extension", "bld" },
            { "resource_path", hasArt ? b.name : "" },
            { "is_upgradable", upgradeStages(b) },
            { "image_path", b.name },
            { "width", b.width },
            { "length", text(b.length) },
            { "unlock_level", text(b.unlockLevel) },
            { "available_in_shop",
                b.kind == kMaterial || b.kind == kTimeCrystal || b.name == kTimeMachineName
                        || b.did == kStartingGardenDid
                    ? "0"
                    : "1" },
            { "is_gift", "0" },
            { "xp", text(b.xp) },
            { "ingame_cash_cost", text(b.silver) },
            { "real_cash_cost", text(b.gold) },
            { "unlock_cost", text(b.gold > 0 ? b.gold : (b.silver + 199) / 200) },
            { "sn_cash_cost_avail", "0" },
            { "animated", "0" },
            { "hint_z_pos", "0" },
            { "display_mode", "0" },
            { "construction_mode", b.buildSeconds > 0 ? "1" : "0" },
            { "can_be_solo", "1" },
            { "can_rotate", "1" },
            { "default_frame_label", "idle" },
            { "max_stages", b.kind == kWonder ? "3" : "1" },
            { "requires", "" },
            { "reputation", text(b.reputation) },
            { "energy_cap", "0" },
            { "is_new", "0" },
            { "build_time", text(b.buildSeconds) },
            { "instant_finish_cash", text(b.buildSeconds > 0 ? b.buildSeconds / 1800 + 1 : 0) },
            { "neighbor_req", b.neighbours },
            { "display_order", text(displayOrder) },
            { "wonder_stages", wonderStages(b) },
            { "subkind",
                b.name == kPagodaName              ? "2"
                    : b.did == kCrystalBuildingDid ? "3"
                                                   : "1" },
            { "title", b.title.zhCn },
            { "desc", b.description.zhCn },
            { "disposition", "0" },
            { "is_crystal_building", b.did == kCrystalBuildingDid },
        });
}

// The sign of x tells a garden piece from a stored one. From 0 up the piece is in use at stage "1"
// and storedStage is ignored; below 0 it is not in use and takes storedStage. y is not tested.
Value placed(int mdid, int did, int x, int y, const char* storedStage = "0")
{
    return record("MuseumDecorationVO",
        {
            { "mdid", mdid },
            { "created_time", text(kPlacedAt) },
            { "did", text(did) },
            { "loc_x", text(x) },
            { "loc_y", text(y) },
            { "in_use", x >= 0 ? 1 : 0 },
            { "b_rotation", "0" },
            { "cur_stage", x >= 0 ? "1" : storedStage }, // the garden's pieces are finished
            { "time_to_upgrade", 0 },
            { "source_id", "" },
            { "source_kind", "" },
            { "wonder_helps", Value::array() },
            { "uid", DemoGameData::kUserId },
            { "upgrade_stage", "0" },
        });
}

// The demo player's garden.
struct Placement {
    // mdid identifies the single piece and did its definition, so several pieces may share a did;
    // x and y are the garden cell of its corner.
    int mdid, did, x, y;
};
// The piece ids must differ from those in inventory() (8, 9, 11, 12 and 14) and from 13, which the
// small garden uses for its own ground.
constexpr Placement kPlacements[] = {
    { 1, 1201, 2, 2 }, { 2, 1004, 5, 2 }, { 3, 1001, 1, 5 }, { 4, 1001, 2, 5 }, { 5, 1002, 4, 5 }, { 6, 1401, 3, 4 },
    { 7, 1401, 4, 4 }, { 10, kLargerGardenDid, 0, 0 }, // the 10 x 10 expansion: sizes the garden
    { 99, kTimeMachineDid, 0, 0 }, // the way to the scenes, in the corner the rows of purchases leave free
};

Value mission(const DemoMission& m, int storyId, int sortOrder)
{
    // The lookup can come back null; the mission is then still written, with an empty value in
    // place of its scene.
    const DemoScene* scene = findDemoScene(m.sceneSid);
    Value sceneRecord = scene ? record("SceneVO",
                            {
                                { "sid", text(scene->sid) },
                                { "name", scene->name },
                                { "kind", "1" },
                                { "background_path", "scenes/" + std::string(scene->name) + ".swf" },
                                { "energy", text(m.energyCost) },
                            })
                              : Value();
    // The position in the story sets the size and the rewards: the first mission has 9 hidden
    // items, a base score of 9000 and 15 experience, the second 10, 10000 and 20.
    const int items = 8 + sortOrder;
    // The energy cost stands both here and in the scene record, from the same field. Only a
    // mission with a crystal cost names a reward decoration, and a reputation of 0 is written as
    // empty text, not as "0".
    return record("MissionVO",
        {
            { "_title", m.title.zhCn },
            { "_desc", "" },
            { "_marker", "" },
            { "name", m.name },
            { "mid", text(m.mid) },
            { "parent_stid", text(storyId) },
            { "count", 0 },
            { "created_at", "2011-03-01 00:00:00" },
            { "updated_at", "2011-03-01 00:00:00" },
            { "completed_at", Value() },
            { "highlighted_scene", "0" },
            { "disposition", "1" },
            { "percent_completed", "0" },
            { "energy_cost", text(m.energyCost) },
            { "unlock_cost", text(m.unlockCost) },
            { "reward_xp", text(10 + 5 * sortOrder) },
            { "sort_order", text(sortOrder) },
            { "reward_base_score", text(items * 1000) },
            { "hidden_items_limit", text(items) },
            { "reputation", m.reputation > 0 ? text(m.reputation) : Value("") },
            { "days_left", "0" },
            { "num_hints_used", "0" },
            { "total_score", 0 },
            { "scene", sceneRecord },
            { "bgmusic", "scene_background_music.mp3" },
            { "reward_decoration_id", m.crystalCost > 0 ? "1012" : "" },
            { "num_quest_req", 0 },
            { "crystal_cost", m.crystalCost },
        });
}

// Makes either kind of offer from one member list. The crystal form differs in more than its class
// name: it ends after 5 days instead of 3, and its reward id and priority are numbers where the
// featured form has text.
Value offer(const char* className, int storyId, int priority, int rewardDid, bool crystal)
{
    Dictionary members {
        { "stid", text(storyId) },
        { "start_date", text(kPlacedAt) },
        { "end_date", text(kOfferEnd) },
        // The local server ends the offer this many days after its own clock.
        { "ends_in_days", crystal ? 5 : 3 },
        { "reward_type", "1" },
        { "reward_id", crystal ? Value(rewardDid) : text(rewardDid) },
        { "priority", crystal ? Value(priority) : text(priority) },
    };
    // Only the crystal form has this member; a featured offer leaves it out altogether.
    if (crystal)
        members.set("crystal_req", 3);
    return Value::object(className, std::move(members));
}

// The bootstrap's leaderboards: the most liked gardens of the whole game (the player among them,
// at its own likes) and a few recommended ones, as the server ranks them.
Value likedGardens(bool global)
{
    struct Garden {
        const char* uid;
        const char* playId;
        const char* name;
        int likes;
        int xp;
    };
    // Rows are sent in table order without sorting, so keep the likes descending. The player's row
    // repeats the 7 likes, 350 experience and play id that user() gives; change them together.
    static constexpr Garden kGlobal[]
        = { { "40001", "TS40001", "御花园", 96, 5200 }, { "40002", "TS40002", "拙政园", 75, 4100 },
              { "40003", "TS40003", "留园", 41, 2600 }, { "40004", "TS40004", "个园", 18, 1500 },
              { DemoGameData::kUserId, "TS10001", "晨曦花园", 7, 350 }, { "40005", "TS40005", "寄畅园", 6, 900 } };
    static constexpr Garden kRecommended[] = { { "40006", "TS40006", "网师园", 33, 2200 },
        { "40007", "TS40007", "沧浪亭", 21, 1700 }, { "40008", "TS40008", "豫园", 12, 1100 } };
    Value list = Value::array();
    // The index only chooses the profile picture, cycling through 1 to 4: the six global rows get
    // 1, 2, 3, 4, 1, 2. The "sn_id" is the uid behind "lb", such as "lb40001".
    auto add = [&](const Garden& g, int index) {
        list.append(Value::object("UserLikedGardensVO",
            Dictionary({ { "uid", g.uid }, { "play_id", g.playId }, { "sn_id", std::string("lb") + g.uid },
                { "sn_type", "iphone" }, { "garden_name", g.name }, { "garden_liking_score", Value::integer(g.likes) },
                { "xp", Value::integer(g.xp) }, { "profile_pic_id", Value::integer(1 + index % 4) } })));
    };
    int index = 0;
    if (global)
        for (const Garden& g : kGlobal)
            add(g, index++);
    else
        for (const Garden& g : kRecommended)
            add(g, index++);
    return list;
}

} // namespace

// The experience a level needs. Chapter one's levels come quickly: a play earns 25 experience, so
// level 2 ends the tutorial's scene, level 3 follows four to six plays later and level 4 eight more
// (about half an hour of play all told); from level 5 on the curve is 50 * level * (level - 1).
int DemoGameData::requiredExperience(int level)
{
    static constexpr int kChapterOne[] = { 0, 100, 250, 450 };
    // The check keeps the index within the four entries. The first two equal what the curve would
    // give; levels 3 and 4 are cheaper, 250 and 450 instead of 300 and 600. The curve takes over
    // at level 5 with 1000.
    if (level >= 1 && level <= 4)
        return kChapterOne[level - 1];
    return 50 * level * (level - 1);
}

Value DemoGameData::levels()
{
    Value rows = Value::array();
    // Every fifth level gives 5 gold, the others 1. Level 3, for example, needs 250 experience,
    // gives 300 silver and allows 26 energy; level 20 allows 60.
    for (int level = 1; level <= 20; ++level) {
        rows.append(record("LevelDefinitionVO",
            {
                { "level", level },
                { "required_xp", text(requiredExperience(level)) },
                { "reward_real_cash", level % 5 == 0 ? 5 : 1 },
                { "reward_ingame_cash", text(100 * level) },
                { "max_energy", text(20 + level * 2) },
            }));
    }
    return rows;
}

Value DemoGameData::decorationDefinitions()
{
    Value definitions = Value::array();
    // The display order counts from 1 in the order of the demoBuildings() table, so moving a row
    // there moves the building in this order too.
    int order = 1;
    for (const DemoBuilding& building : demoBuildings())
        definitions.append(definition(building, order++));
    return definitions;
}

Value DemoGameData::gameRules()
{
    // The demo player's 350 experience make level 3. That meets the minimum level of 3 set here
    // for the live tile and the featured chapters and is below the 5 set for the time crystal and
    // the rating.
    return record("GameRulesVO",
        {
            { "max_tutorial_stage", 10 },
            { "num_invites_allowed_per_day", 10 },
            { "live_tile_display_timing", 10 },
            { "show_xpromo", 1 },
            { "admob_enabled", false },
            { "upgrade_buildings_feature_enabled", true },
            { "instant_finish_popup_mode", "gold" },
            { "crash_framework_enabled", false },
            { "min_level_for_live_tile", 3 },
            { "garden_like_enabled", true },
            { "xml_version", kXmlVersion },
            { "show_free_invite", true },
            { "show_invite_by_id", true },
            { "request_offline_access_in_facebook", true },
            { "request_publish_stream_access_in_facebook", true },
            { "use_wallposts_for_facebook_invites", true },
            { "use_requests_for_facebook_invites", true },
            { "FB_level_photo_upload_allowed", false },
            { "FB_icon_allowed", false },
            { "OpenFeint_icon_allowed", false },
            { "GameCenter_icon_allowed", false },
            { "interstitial_ad_level_limit", 3 },
            { "hours_force_restart", 72 },
            { "rating_unlock_level", 5 },
            { "rating_unlock_days", 3 },
            { "rating_unlock_launches", 5 },
            { "energy_auto_regen_interval", 300 },
            { "featured_chapters_enabled", true },
            { "min_level_for_featured_chapters", 3 },
            { "time_crystal_enabled", true },
            { "min_level_for_time_crystal", 5 },
            { "show_item_pic_count", 3 },
            { "show_item_pic_animation_duration", 1 },
            { "show_item_pic_time", 3 },
            { "show_item_pic_cooldown_time", 30 },
            { "enable_logging_for_crash", false },
            { "show_facebook", false },
            { "show_sina", true },
        });
}

Value DemoGameData::user()
{
    // Several values follow from other records: 350 experience lies between level 3 (250) and
    // level 4 (450), and the maximum energy of 26 is that level's row in levels(). The tutorial
    // stage equals "max_tutorial_stage" in gameRules(), and the scored mission 1001 is the one
    // bootstrapRecord lists as unlocked.
    return record("UserVO",
        {
            { "uid", kUserId },
            { "sn_id", "demo_player" },
            { "sn_type", "iphone" },
            { "play_id", "TS10001" },
            // Named in each edition's own characters; the server keeps the one of the edition the
            // garden is first played in, and the player's row of the rankings follows it.
            { "garden_name", keyed({ { "zh_cn", "晨曦花园" }, { "zh_tw", "晨曦花園" } }) },
            { "profile_pic_id", 1 },
            { "garden_liking_score", 7 },
            { "xp", 350 },
            { "energy", "20" },
            { "max_energy", "26" },
            { "energy_cans", "2" },
            { "flash", "3" },
            { "thermometer", "2" },
            { "goggles", "1" },
            { "ingame_cash", "5000" },
            { "real_cash", "50" },
            { "tutorial_stage", "10" },
            { "reputation", "30" },
            { "max_reputation", "30" },
            { "come_back_count", "1" },
            { "time_elapsed_for_energy_regen", "0" },
            { "last_login_date", text(kPlacedAt) },
            { "daily_bonus_timestamp", "0" },
            { "scene_scores",
                Value::array(
                    { record("ScoreVO", { { "totalScore", "8000" }, { "score", "8000" }, { "mid", "1001" } }) }) },
            { "ab_test_vals", keyed({ { "Prices", keyed({ { "prices", keyed({ { "value", 1 } }) } }) } }) },
            { "hints", "6" },
            { "photo", "" },
            { "locale", "zh_cn" },
            { "is_first_login", false },
        });
}

Value DemoGameData::placedBuildings()
{
    Value pieces = Value::array();
    for (const Placement& p : kPlacements)
        pieces.append(placed(p.mdid, p.did, p.x, p.y));
    return pieces;
}

Value DemoGameData::inventory()
{
    // The coordinate -1 makes placed() mark these as not in use. The pagoda brings a stage of its
    // own; the others keep the default "0".
    return Value::array({ placed(8, 1009, -1, -1), placed(9, 1101, -1, -1), placed(11, 1301, -1, -1),
        placed(12, kStoredPagodaDid, -1, -1, kStoredPagodaStage), placed(14, 1302, -1, -1) });
}

// Starts from the full bootstrap and exchanges only the placed pieces, so levels, inventory,
// offers and the player's own record are the same in both.
Value DemoGameData::smallGardenBootstrapRecord()
{
    // The same player on the garden a new player starts with: no larger expansion owned.
    Value bootstrap = bootstrapRecord();
    Value pieces = Value::array();
    for (const Placement& p : kPlacements) {
        // A did without a definition gives null here, and the piece is then dropped because its
        // size is unknown.
        const DemoBuilding* b = findDemoBuilding(p.did);
        // What stands inside 8 x 8 stays; the larger garden and what stands beyond it go.
        if (b && b->kind != kExpansion && p.x + b->width <= kStartingSide && p.y + b->length <= kStartingSide)
            pieces.append(placed(p.mdid, p.did, p.x, p.y));
    }
    // The larger expansion was filtered out by its kind, so the starting garden has to be added as
    // a piece to take its place. Its id 13 is used by no other piece.
    pieces.append(placed(13, kStartingGardenDid, 0, 0));
    bootstrap.set("museum_decorations", pieces);
    return bootstrap;
}

Value DemoGameData::bootstrapRecord()
{
    Value hintPacks = keyed({});
    // The base number sets both price and ids. Flash packs cost 3, 5 and 7 with ids 11 to 13;
    // goggles cost 5, 7 and 9 with ids 31 to 33. Each tool comes in packs of 3, 6 and 9, the
    // largest marked premium. Sizes must stay below 10, or the ids of neighbouring tools would run
    // into each other.
    const std::pair<const char*, int> tools[] = { { "flash", 1 }, { "thermometer", 2 }, { "goggles", 3 } };
    for (const auto& [tool, base] : tools) {
        Value packs = Value::array();
        for (int size = 1; size <= 3; ++size) {
            packs.append(record("HintJamVO",
                { { "quantity", size * 3 }, { "cost", size * 2 + base }, { "isPremium", size == 3 },
                    { "id", base * 10 + size } }));
        }
        hintPacks.set(tool, packs);
    }
    Value energyOffers = Value::array();
    // Four energy packs; their item ids stay clear of the hint packs' and the crystal tiers'.
    const std::pair<int, int> energyRows[] = { { 5, 3 }, { 15, 8 }, { 30, 15 }, { 60, 28 } };
    // The bound of 4 is the number of rows above; a fifth row needs it raised and would take id
    // 45, still below the crystal tiers.
    for (int row = 0; row < 4; ++row) {
        energyOffers.append(record("EnergyCostVO",
            { { "quantity", energyRows[row].first }, { "cost", energyRows[row].second }, { "currency", 0 },
                { "id", 41 + row } }));
    }
    Value crystalCosts = Value::array();
    // Three crystal tiers, all sold for gold as the crystal popup says; their item ids stay clear
    // of the hint packs' (11 to 33) and the energy rows' (41 to 44).
    for (int step = 1; step <= 3; ++step) {
        // The tiers hold 5, 10 and 15 crystals for 8, 16 and 24, with ids 51 to 53.
        crystalCosts.append(record("CrystalCostVO",
            { { "quantity", step * 5 }, { "cost", step * 8 }, { "currency", 2 }, { "id", 50 + step } }));
    }

    // The record is put together anew on every call from the same tables, so each copy agrees with
    // the replies that carry single parts of it, such as the player's.
    return record("BootstrapVO",
        {
            { "levels", levels() },
            { "museum_decorations", placedBuildings() },
            { "decoration_definitions", decorationDefinitions() },
            { "user_inventory", inventory() },
            { "energy_can_value", 10 },
            { "user", user() },
            { "masteryLevelInfo",
                keyed({ { "bronze", "1000" }, { "silver", "2500" }, { "gold", "5000" }, { "platinum", "10000" } }) },
            { "unlocked_items",
                Value::array({
                    record("UserUnlockedItemsVO",
                        { { "item_type", wireNumber(UnlockedItemType::Story) }, { "item_id", 101 } }),
                    record("UserUnlockedItemsVO",
                        { { "item_type", wireNumber(UnlockedItemType::Mission) }, { "item_id", 1001 } }),
                }) },
            { "game_rules", gameRules() },
            { "hint_jam_costs", hintPacks },
            { "energy_costs", energyOffers },
            { "global_like_gardens_leaderboard", likedGardens(true) },
            { "recommended_gardens_leaderboard", likedGardens(false) },
            // The invitation incentives: silver, gold, energy and experience; the Game Center
            // invitation has none left.
            { "incentives",
                Value::array({ incentive("join_fb", 2, 5, 1), incentive("join_openfeint", 1, 200, 1),
                    incentive("join_gamecenter", 3, 10, 1), incentive("send_invite_fb", 1, 100, 5),
                    incentive("send_invite_openfeint", 4, 25, 5), incentive("send_invite_gamecenter", 1, 100, 0),
                    incentive("invite_email", 1, 50, 10) }) },
            { "sponsor_screen", DemoPromotions::sponsorScreen() },
            { "nonplaceables_inventory", DemoUpgrades::materialHoldings() },
            { "upgrade_results", DemoUpgrades::upgradeResults() },
            { "burstly_info", DemoPromotions::burstlyInfo() },
            { "isPayer", false },
            { "instant_finish_time_per_unit", 1800 },
            { "crystal_costs", crystalCosts },
            { "cross_promotions", DemoPromotions::crossPromotions() },
            // Where the daily bonus's rating prompt sends a player who rates the game.
            { "self_app_rating_url", "https://apps.example.com/tessaly/rate" },
        });
}

Value DemoGameData::storiesRecord()
{
    Value stories = Value::array();
    for (const DemoStory& story : demoStories()) {
        Value missions = Value::array();
        // The count restarts for each story, so a story's first mission always has the smallest
        // item count and rewards, see mission().
        int sortOrder = 1;
        for (const DemoMission& m : story.missions)
            missions.append(mission(m, story.stid, sortOrder++));
        stories.append(record("StoryVO",
            {
                { "stid", story.stid },
                { "unlock_level", 1 },
                { "disposition", story.disposition },
                { "highlighted_mission", "" },
                { "display_order", story.stid },
                { "missions", missions },
                { "_title", story.title.zhCn },
                { "_desc", story.description.zhCn },
                { "preview_image_path", "Stories/" + std::string(story.name) + ".jpg" },
                { "_marker", "" },
                { "name", story.name },
                { "kind", "1" },
            }));
    }
    Value featured = Value::array();
    Value crystal = Value::array();
    // One counter runs through both kinds of offer, so no two offers share a priority, and the
    // order of demoStories() decides it.
    int priority = 1;
    for (const DemoStory& story : demoStories()) {
        // A story with another disposition gets no offer but is still in the story list above. The
        // offer points back to its story by stid.
        if (story.disposition == kFeaturedStory)
            featured.append(offer("FeaturedStoryVO", story.stid, priority++, 1012, false));
        else if (story.disposition == kTimeCrystalStory)
            crystal.append(offer("CrystalStoryVO", story.stid, priority++, 1104, true));
    }
    return record(
        "StoriesVO", { { "stories", stories }, { "featured_stories", featured }, { "crystal_stories", crystal } });
}

Value DemoGameData::metaDataPayload()
{
    // The list of services is sent empty, and only the versions carry information; the catalogue's
    // comes from the shared constant.
    return keyed({ { "serviceMetaCollectionVo",
        keyed({
            { "gameVersion", 1 },
            { "catalogVersion", 1 },
            { "catalogAssetsVersion", kCatalogAssetsVersion },
            { "cdnInAppPurchaseVersion", "1" },
            { "cdnInAppPurchaseOsterlinVersion", "1" },
            { "serviceTS", 0 },
            { "serviceCT", 0 },
            { "arrayOfServiceMetaVo", Value::array() },
        }) } });
}

Value DemoGameData::metaDataReply()
{
    // The envelope differs by command: this reply and the player's use "payload", while the
    // bootstrap and the stories use "dataVO". A record in the wrong envelope would sit under a key
    // its reader does not look for.
    return keyed({ { "payload", metaDataPayload() } });
}

Value DemoGameData::bootstrapReply()
{
    return keyed({ { "dataVO", bootstrapRecord() } });
}

Value DemoGameData::smallGardenBootstrapReply()
{
    return keyed({ { "dataVO", smallGardenBootstrapRecord() } });
}

Value DemoGameData::storiesReply()
{
    return keyed({ { "dataVO", storiesRecord() } });
}

Value DemoGameData::userReply()
{
    // The same user() record as in the bootstrap, one level deeper under "user", so both replies
    // show the same player.
    return keyed({ { "payload", keyed({ { "user", user() } }) } });
}

Result<std::string> DemoGameData::toFixtureJson(const Value& reply)
{
    // A value may have no JSON form, so the conversion can fail and its error is handed on.
    // Otherwise the text is indented by two spaces and ends with a line break.
    auto json = AmfJson::fromValue(reply);
    if (!json)
        return Result<std::string>::failure(json.error());
    return json->dump(2) + "\n";
}

Status DemoGameData::addTo(ContentBuilder& builder)
{
    const std::pair<ServerCommand, Value> replies[] = {
        { ServerCommand::ServiceMetaGetMetaData, metaDataReply() },
        { ServerCommand::BootstrapLoad, bootstrapReply() },
        { ServerCommand::StoriesGetStories, storiesReply() },
        { ServerCommand::UserGetVO, userReply() },
        // The push token the client registers at every launch; the reply is not read.
        { ServerCommand::UserRegisterDeviceToken, keyed({ { "dataVO", keyed({ { "registered", true } }) } }) },
    };
    // The replies go first. The two player files after them take their experience from
    // requiredExperience, so they follow any change to the levels: at present 250 for level 3 and
    // 1500 for level 6.
    if (Status added = addReplies(builder, replies); !added)
        return added;
    // The demo player at the start of level 3, for the runs that count plays without a level rising
    // among them (a new level fills the energy again).
    if (Status added = builder.addFile(
            "players/steady.json", "{\n \"user\": {\n  \"xp\": " + std::to_string(requiredExperience(3)) + "\n }\n}\n");
        !added)
        return added;
    // The demo player at level 6, past the magnifier's level 5, with one magnifier and no other tool.
    return builder.addFile("players/tools.json",
        "{\n \"user\": {\n  \"xp\": " + std::to_string(requiredExperience(6))
            + ",\n  \"goggles\": \"1\",\n  \"thermometer\": \"0\",\n  \"flash\": \"0\"\n }\n}\n");
}

// Writes one file for each pair, named after the command, and returns at the first failure. An
// empty span adds nothing and succeeds.
Status DemoGameData::addReplies(ContentBuilder& builder, std::span<const std::pair<ServerCommand, Value>> replies)
{
    for (const auto& [known, reply] : replies) {
        const std::string command = commandName(known);
        auto json = toFixtureJson(reply);
        // The command's name is put before the error, since the conversion's own message cannot
        // tell which reply it came from.
        if (!json)
            return Status::failure(command + ": " + json.error());
        const std::string path = std::string(kRepliesFolder) + "/" + command + std::string(kReplySuffix);
        // The text is moved out of the result, so json must not be read after this call.
        if (Status added = builder.addFile(path, std::move(json).value()); !added)
            return added;
    }
    return {};
}

} // namespace tessaly::content
