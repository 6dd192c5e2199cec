#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::devserver {

// What a player would notice at once if the server forgot it: the user record with its silver
// and gold, the placed buildings and the stored ones. Seeded from the bootstrap record's "user",
// "museum_decorations" and "user_inventory", priced by its "decoration_definitions"; changed by
// the shop commands; read back by "bootstrap.load" and "user.getVO". Values keep the form the
// record had (a count sent as text stays text). Any thread.
class PlayerState {
public:
    Status seed(const Value& bootstrapRecord);
    bool isSeeded() const;
    void reset();

    Value user() const;
    // The bootstrap record with this state's user and buildings in place of its own.
    Value bootstrapRecord(const Value& fixtureRecord) const;
    // {"user", "museum_decorations", "user_inventory", "nonplaceables_inventory", "unlocked_items"}.
    Value snapshot() const;

    // "shop.buyItems" [kind, itemId, qty, loc_x, loc_y, source, sourceMission] and
    // "shop.sellItem" [kind, mdid]: the reply's members, {"dataVO": ShopVO} or {"errorVO": ...}.
    // Buildings (kind "1") are priced, paid and placed (loc_x and loc_y -1: stored instead; any
    // other cell must hold the footprint inside the garden); a sale pays a fifth of a silver price or 200 silver per
    // gold. Hint packs (kind "3") are bought below. Other kinds answer the totals unchanged.
    // An expansion (a definition of kind 4) is placed at once and only when it is exactly one
    // larger on both sides than the garden owned, `neighbours` meet its "neighbor_req" and the
    // player can pay; otherwise an error ("notify") answers and nothing changes.
    Value buy(const Value& arguments, std::int64_t serverTime, std::int64_t neighbours = 0);
    Value sell(const Value& arguments);
    // "user.setGardenInfo" [gardenName, avatarId]: stores both in the user record, which
    // "bootstrap.load" and "user.getVO" then carry; an empty name answers an error ("notify") and
    // changes nothing. {"dataVO": {"garden_name", "profile_pic_id"}}.
    Value setGardenInfo(const Value& arguments);
    // Stores a member of the user record ("play_id", "sn_id", ...), which "bootstrap.load" and
    // "user.getVO" then carry. {"payload": {"simpleUserVO": the user record}}.
    Value setUserMembers(const std::vector<std::pair<std::string, Value>>& members);
    // "shop.buyItems" kinds "6" (a mission, priced by its "unlock_cost") and "10" (a chapter,
    // priced by the sum of its missions' unlock costs), looked up in the stories record: pays the
    // gold and records the unlock (item type 2 or 3), which the reply and later "bootstrap.load"
    // list. In PlayerStateUnlocks.cpp.
    static bool isUnlockKind(const Value& arguments);
    Value buyUnlock(const Value& arguments, const Value& storiesRecord);
    // "start_scene.start" [mission id, scene id]: the error members that refuse it, or null when
    // the player may start the mission: it is in the stories record, its reputation is reached or
    // it (or its chapter) was bought, and the player has its energy cost. In PlayerStateUnlocks.cpp.
    Value sceneStartRefusal(const Value& arguments, const Value& storiesRecord) const;
    // The play a start began is kept as the player's unfinished scene until a save or an abort
    // ends it ("saved_mission" of "bootstrap.load", which offers it again at the next launch): a
    // start of that same mission again (the launch's offer taken, a killed client's tutorial
    // replayed) resumes the play already paid for and takes no energy. In PlayerStateUnlocks.cpp.
    void endScenePlay();
    std::int64_t unfinishedMission() const;
    // "start_scene.loadblitz" {"uid": the neighbour, "mid"}: the owner of the blitz round a
    // following start of that mission begins. An unfinished blitz is offered with its owner
    // ("saved_mission" {"mid", "uid"}), so the launch's offer loads the round it left.
    void noteBlitzLoad(const Value& arguments);
    std::string unfinishedOwner() const;
    // "start_scene.start" as it changes the player: the refusal above, or the mission's energy
    // cost and time crystals ("crystal_cost") taken and the members to add to the reply
    // ({"questVOs": the progress record with the new energy}, and for crystals {"payload":
    // {"nonplaceable_inventory"}}); null when the mission costs nothing, the play resumes the
    // unfinished one, or the stories record does not hold it.
    Value startScene(const Value& arguments, const Value& storiesRecord);
    // A scene save's "dataVO" with the player's new totals: each of "xp", "energy",
    // "ingame_cash" and "real_cash" that the fixture's record carries is a reward added to the
    // player's total, and the record answers the total as decimal text. A total the fixture
    // leaves out stays out of the answer (and unchanged). "reward" lists the gold won as
    // [{"type": "real_cash", "amount"}] (empty when the play won none).
    Value addSceneRewards(const Value& fixtureRecord);
    // A scene save's "dataVO" scored from the play the save carries, as the client's top bar
    // counted it: each find earns the mission's "reward_base_score" / "hidden_items_limit", and a
    // find less than 6 seconds after the one before extends the chain, each step of it earning
    // half an item more ("base_score" and "chain_bonus"; no time or hint bonus). The player's best
    // score on the mission ("scene_scores" of the user record) rises to the play's, and
    // "total_score" answers that best. The record stays as it was when the stories record does
    // not hold the mission (a test's own content). In PlayerStateUnlocks.cpp.
    Value scoreScenePlay(const Value& record, const Value& saveArguments, const Value& storiesRecord);
    // The stories record with each mission's "total_score" the player's best on it, for the
    // missions the user record's "scene_scores" holds. In PlayerStateUnlocks.cpp.
    Value withBestScores(const Value& stories) const;

    // The player's quests, in PlayerStateQuests.cpp. Seeded once from the quest fixture's typed
    // QuestVO records; they survive the client's reconnects like the rest of this state.
    bool hasQuests() const;
    void seedQuests(const Value& records);
    // "quest.getAllAvailableQuests": {"dataVO": the quests}.
    Value quests() const;
    // Counts one objective met: every action of type `actionType` on `objectId` of a quest not yet
    // complete gains one; a quest whose actions all reach their values gets "count" 1 and its
    // building rewards their pieces (mdids taken now). A quest so completed whose "start_time" is
    // below 1 is paid at once and dropped: the client shows its reward without a call. Answers
    // the progress record ("questVOs") with the changed quests and the counters such a payment
    // changed (null otherwise); null when no quest moved.
    Value countQuestAction(std::string_view actionType, std::string_view objectId);
    // "quest.collect" [user id, qid]: a complete quest is paid once (silver "1", its building "3"
    // piece, the one its record names, into the inventory, a mission "5" unlocked) and dropped;
    // its progress record carries the counters it changed as text (null when unchanged) and, when
    // the pieces were named only now, the quest's record. Anything else answers an error
    // ("notify") and changes nothing.
    Value collectQuest(const Value& arguments);
    // The reply members with the "dataVO" totals ("xp", "ingame_cash", "real_cash", "energy",
    // those it carries) set to the player's now: a quest paid by the same call is in them, as the
    // client applies the reply's own record after its progress record.
    Value withCurrentTotals(Value members) const;

    // "museum.get_decorations": {"dataVO": {"decoration_info": the seeded definitions}}.
    Value decorations() const;
    // "museum.decorate" [user id, layout batch]: applies "repositioned" (cell and flip; a stored
    // piece is placed), then "removed" (placed pieces go to the inventory), all or nothing. An
    // unknown piece or a footprint outside the garden answers an error and changes nothing; otherwise {"dataVO":
    // MuseumResultUpdateVO} with reputation and energy.
    Value decorate(const Value& arguments);
    // "museum.upgradeDecoration" [mdids, bool]: NO finishes constructions whose time has passed
    // (a wonder: once `neighbours` reach its first stage's "req_friends"); YES buys the finish at
    // the finish-all price of the remaining time; a piece listed twice counts once. "museum.instantFinishWonder" [mdid,
    // wsid] buys a wonder's first stage for one gold per missing neighbour. Unknown, finished, not yet due or
    // unaffordable pieces answer an error and change nothing; otherwise {"dataVO": UpgradeVO}.
    Value upgradeDecoration(const Value& arguments, std::int64_t serverTime, std::int64_t neighbours);
    Value instantFinishWonder(const Value& arguments, std::int64_t neighbours);
    // The gold that finishing `seconds` of construction costs at `secondsPerUnit` a gold piece.
    static std::int64_t finishPrice(std::int64_t seconds, double secondsPerUnit);

    // Building upgrades, in PlayerStateUpgrades.cpp. The material holdings are seeded from the
    // bootstrap's "nonplaceables_inventory" and the stage rewards from its "upgrade_results".
    // "user.getNonPlaceableInventory": {"payload": {"nonplaceable_inventory", "simpleUserVO"}}.
    Value nonplaceableInventory() const;
    // "shop.buyItems" kinds "7" (one material for its "ingame_cash_cost" in silver) and "8" (for
    // its "unlock_cost" in gold): the ShopVO and the new "nonplaceable_inventory".
    static bool isMaterialKind(const Value& arguments);
    Value buyMaterial(const Value& arguments);
    // "museum.upgradeStage" {"mdid", "toStage", "money_charged"}: only the next stage up to the
    // definition's "is_upgradable". The server prices the missing units itself (their gold
    // price) and refuses a "money_charged" that differs; it takes the held units and the gold,
    // adds the stage's reward and answers the UpgradeVO with the new "nonplaceable_inventory".
    // `requirements` are the "upgrade_reqs" rows of "museum.get_materials".
    Value upgradeStage(const Value& arguments, const Value& requirements);

    // Time crystals, in PlayerStateCrystals.cpp. "shop.buyItems" kind "10" from the source
    // "crystal_story": the chapter's "crystal_req" of the stories record's "crystal_stories" is
    // paid in crystals (the material of kind 11) and the chapter and its missions are unlocked;
    // short of crystals, an error ("notify") and nothing changes. The ShopVO with the unlocked
    // items and {"payload": {"nonplaceable_inventory"}}.
    static bool isCrystalChapter(const Value& arguments);
    Value buyCrystalChapter(const Value& arguments, const Value& storiesRecord);

    // Energy a neighbour's gift gives (above the maximum too, as a can's): the progress record
    // ("questVOs") with the new energy.
    Value giveEnergy(std::int64_t amount);
    // A building given by a neighbour goes into the inventory: the stored piece, or null when
    // `did` names no building definition.
    Value storeGift(const std::string& did, std::int64_t serverTime);

    // The store's commands, in PlayerStateStore.cpp. A credited purchase's gold; the new total,
    // or none (nothing changed) for no gold or a total past the client's 32-bit gold.
    std::optional<std::int64_t> creditGold(std::int64_t gold);
    std::int64_t realCash() const;
    // "scene_progress.updateHintUsed" [user id, special-items record]: each hint tool the record
    // counts as used (a negative "goggles", "thermometer" or "flash") is taken from the player's
    // stock, never below 0; a positive count gives nothing. Answers whether a stock changed.
    bool useHintTools(const Value& arguments);
    // "user.useEnergyCans" [user id, "1"]: one can gives "energy_can_value" energy while the energy
    // is below its maximum; otherwise, or without a can, an error ("notify"). {"dataVO": SimpleUserVO}.
    Value useEnergyCans(const Value& arguments);
    // The daily bonus, in PlayerStateDailyBonus.cpp. Each "bootstrap.load" records the login.
    void recordLogin(std::int64_t serverTime);
    // The day (1 to 5) a player may collect now, 0 for none: the streak's next day once 23 hours
    // have passed since the last collection (day 2 after 47 hours, a new cycle after day 5).
    static std::int64_t dueBonusDay(std::int64_t streak, std::int64_t stamp, std::int64_t now);
    // "newspaper.updateDailyBonusCount" [user id, day]: only the due day is paid (days 1 to 4 the
    // silver of `dailyBonus`'s record of the day, day 5 a decoration into the inventory answered
    // as "museum_deco" and "deco_vo"); the streak, stamp and login become the day and the server
    // time. {"dataVO": {"user_entity", ...}}; any other day answers an error ("notify") and
    // changes nothing. `dailyBonus` is the newspaper's "daily_bonus" record.
    Value updateDailyBonusCount(const Value& arguments, std::int64_t serverTime, const Value& dailyBonus);

    // What survives a restart of the server (the definitions come from the bootstrap fixture again).
    Value saved() const;
    void restore(const Value& saved);

    // Energy regained by the clock: below the maximum, one point each "energy_auto_regen_interval"
    // seconds of server time, counted from the record's "time_elapsed_for_energy_regen" when the
    // countdown starts, up to the maximum; the record's elapsed time follows. Nothing for a clock
    // that stands still or an interval of 0.
    void regainEnergy(std::int64_t serverTime);
    // The level an experience reaches in the bootstrap's "levels" (1 without a table).
    std::int64_t levelOf(std::int64_t xp) const;
    // Replaces members of the seeded user record (a named player of the content).
    void overrideUser(const Value& members);
    // A new player's "garden_name" may be given for each edition ({"zh_cn": ..., "zh_tw": ...}):
    // the first call names the garden in the edition it carries ("zh_tw/"), or the first one
    // given when it names none of them. A name already chosen stays.
    void nameNewGarden(std::string_view locale);
    // Replaces members of the bootstrap's game rules for this player (a named player of the
    // content that plays under other rules, such as the tutorial's last stage).
    void overrideRules(const Value& members);
    // Moves placed buildings of the seeded garden (a named player whose garden differs): each
    // entry {"mdid", members...} replaces those members of the placed piece with that "mdid";
    // an entry naming no placed piece changes nothing.
    void overridePlaced(const Value& pieces);
    // The scenes a named player meets first: {"stid": [mid, ...]} moves those missions, in that
    // order, to the front of that main chapter in the player's stories reply (a new player's
    // first chapter opens with the tutorial's scene); a chapter left empty is dropped.
    void overrideMissionsFirst(const Value& storyMissions);
    // The stories reply's "dataVO" as this player gets it.
    Value storiesFor(const Value& stories) const;
    // "user.updateTutorialStage" [user id, stage]: the stage, two digits, is stored as the user's
    // "tutorial_stage" ({"dataVO": {"tutorial_stage"}}) when it is above the stage reached, and
    // the tutorial's presents of the stages it passes (16: 1000 silver, 17: 2000) are paid, the
    // reply's progress record ("questVOs") bringing the new silver; a stage at or below the one
    // reached changes nothing. Anything else answers an error record.
    Value updateTutorialStage(const Value& arguments);

    static constexpr int kMaxQuantity = 100;
    // The side of the largest garden the client draws: without an owned expansion, placements
    // are judged against it.
    static constexpr std::int64_t kLargestGardenSide = 100;

private:
    // Kind "3": the pack whose "id" is the item id, among the bootstrap's "hint_jam_costs", is
    // paid in gold (its cost per pack) and its uses added to that tool's stock.
    Value buyHintPack(const Value& arguments);
    // Kind "3" from the store: the gold-for-silver exchange (source "coin_exchange_popup", items
    // "11" to "13": 5, 10, 15 gold for 4550, 9100, 13650 silver divided by the player's price
    // multiplier when it is at least 1) and the energy rows of "energy_costs"; otherwise a hint pack.
    Value buyStoreOffer(const Value& arguments);
    // Kind "3" whose item id is a tier of the bootstrap's "crystal_costs": its cost is paid in
    // gold (currency 2) or silver (currency 1) and its quantity added to the crystals, answering
    // the ShopVO and {"payload": {"nonplaceable_inventory"}}; none for another item id.
    std::optional<Value> buyCrystalTier(const Value& arguments);
    // The did of the time-crystal material: the held one's, else the first definition of kind 11.
    std::string crystalDid() const;
    Value shopRecord(const Value& placedNow, const Value& unlocked = Value()) const;
    const Value* definition(std::int64_t did) const;
    std::ptrdiff_t placedIndex(std::int64_t mdid) const;
    std::int64_t missingNeighbours(const Value& wonder, std::int64_t neighbours) const;
    // Marks the pieces finished, takes the gold, and answers the UpgradeVO of the last one.
    Value finish(const std::vector<std::size_t>& pieces, std::int64_t gold);
    // Why an expansion cannot be bought now; none when it can.
    std::optional<std::string> expansionRefusal(
        const Value& item, std::int64_t quantity, bool stored, std::int64_t neighbours) const;
    // The owned expansions' largest sides; none when no expansion is owned.
    std::optional<std::pair<std::int64_t, std::int64_t>> gardenSize(const Value& placed) const;
    // Why a building of `item` cannot stand at (x, z) in the garden `placed` makes; none when it
    // can. The footprint is flipped with `rotation` 1.
    std::optional<std::string> misplaced(
        const Value& item, std::int64_t x, std::int64_t z, std::int64_t rotation, const Value& placed) const;

    // The progress record of the player's counters against `userBefore` and the changed quests.
    Value questProgress(const Value& userBefore, const Value& changedQuests) const;
    Value sceneStartRefusalLocked(const Value& arguments, const Value& storiesRecord) const;
    // Gives each building reward of the quest the piece the player will own, its mdid taken now;
    // answers whether a reward changed.
    bool settleRewardPieces(Value& quest);
    // Pays the quest's rewards: silver, its building pieces into the inventory, its missions
    // unlocked.
    void payQuest(Value& quest);

    std::int64_t mysteryGiftDid(const Value& fifthDay) const;

    Value materialsPayload() const;
    std::int64_t materialHeld(const std::string& did) const;
    void addMaterial(const std::string& did, std::int64_t change);

    mutable std::mutex m_mutex;
    Value m_materials = Value::array(); // UserNonPlaceableVO records
    Value m_upgradeResults = Value::array(); // UpgradeResultVO records
    bool m_questsSeeded = false;
    Value m_quests = Value::array();
    bool m_seeded = false;
    Value m_user;
    Value m_rulesOverride; // members of "game_rules" this player plays under
    std::int64_t m_unfinishedMission = 0; // the mission a start began and no save or abort ended
    std::string m_unfinishedOwner; // the neighbour whose blitz round that play is; empty: the player's own
    std::pair<std::int64_t, std::string> m_blitzLoad; // the last blitz round loaded: mission, owner
    Value m_missionsFirst; // {"stid": [mid, ...]}: missions this player's chapter lists first
    Value m_placed;
    Value m_inventory;
    Value m_unlocked = Value::array();
    std::map<std::int64_t, Value> m_definitions;
    Value m_hintPacks; // "hint_jam_costs": tool name -> offers
    Value m_energyCosts = Value::array(); // "energy_costs"
    Value m_crystalCosts = Value::array(); // "crystal_costs"
    std::int64_t m_energyCanValue = 0;
    std::int64_t m_nextMdid = 1;
    double m_finishSecondsPerGold = 1800;
    std::int64_t m_energyInterval = 0; // "energy_auto_regen_interval"
    Value m_levels = Value::array(); // the bootstrap's "levels"
    // Sets the player's experience (the lock held). Every level it rises through pays that row's
    // "reward_ingame_cash" and "reward_real_cash"; the level reached fills the energy to its
    // "max_energy", which becomes the maximum, as the client does on its level-up.
    void setExperience(std::int64_t xp);
    // The level table's row of `level`, or null.
    const Value* levelRow(std::int64_t level) const;
    // The maximum energy is the level's "max_energy" (the lock held): one rule, from the level
    // table, here and in the client; a row without one leaves the record's.
    void applyLevelMaximum();
    // Server time the current energy point's countdown counts from; none at the maximum.
    std::optional<std::int64_t> m_energySince;
};

} // namespace tessaly::devserver
