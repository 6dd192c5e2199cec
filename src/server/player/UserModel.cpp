/*
 * Holds the player's figures, placed buildings, inventory and scene scores, and takes them in from
 * several kinds of server record. Each intake brackets its setters between beginEdit and update,
 * and a figure the record leaves out keeps its value. Experience drives the rest: setXp works out
 * the level from the game model's table and may start levelUp, which in turn sets energy and its
 * maximum, so the order of the setters inside an intake matters. The inventory is grouped by the
 * kind found in the game model's building definitions.
 */
#include "server/player/UserModel.h"

#include "foundation/CheckedNumber.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/modelInterface/IPartnerReporter.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/Utils.h"
#include "server/player/ReplyFigures.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/RecordFields.h"
#include "server/vo/ScoreVO.h"
#include "server/vo/ShopVO.h"
#include "server/vo/SimpleUserVO.h"
#include "server/vo/UserVO.h"

#include <algorithm>

namespace tessaly {

namespace {

// The model's properties in declaration order; their indices name its subsets.
std::vector<std::string> userProperties()
{
    return { "xp", "level", "currentLevelDefinition", "energy", "maxEnergy", "energyElapsedTime", "energyCans",
        "ingameCash", "realCash", "reputation", "lastReputation", "maxReputation", "goggles", "flash", "thermometer",
        "tutorialStage", "dailyBonusStamp", "comeBackCount", "lastLoginDate", "userId", "sn_id", "sn_type", "playID",
        "gardenName", "profile_pic_id", "garden_liking_score", "firstName", "lastName", "museumDecorations",
        "userInventoryDictionary", "neighborMuseumDecorations", "sceneScores", "prices", "savedMission", "userVO" };
}

// A counter a record carried as text: none when it was missing, null or empty, and none with a
// trace line when the text is no whole figure ("12x", "0.5", "1e300"): a balance the reply
// garbled keeps the value the player had rather than turning into 0 or a part of itself.
std::optional<std::int32_t> sentCount(
    const std::optional<std::string>& text, std::string_view field, NumberRange range = NumberRange::int32())
{
    if (!text || text->empty())
        return std::nullopt;
    const auto read = checkedIntegerText(*text, range);
    if (!read) {
        TRACE_LINE(kTraceErr, "the player's \"{}\": {}; it keeps its value", field, read.error());
        return std::nullopt;
    }
    // The cast loses nothing, since the default range and the ones used in this file lie within 32
    // bits.
    return static_cast<std::int32_t>(*read);
}

// The purses, the experience and the counts of tools are never below 0; energy and its maximum
// stay within what any level table gives.
constexpr NumberRange kCount = NumberRange::nonNegative32();
constexpr NumberRange kEnergy { 0, ReplyFigureRules::kMostEnergy };
constexpr NumberRange kMaxEnergy { 1, ReplyFigureRules::kMostEnergy };

// The levels whose reaching unlocks a hint tool, and the tool's type.
constexpr std::pair<std::int32_t, const char*> kHintUnlockLevels[] = { { 5, "1" }, { 10, "2" }, { 15, "3" } };

std::shared_ptr<GameModel> userGameModel()
{
    return ModelManager::getModelManagerInstance()->getModelAs<GameModel>(GameModel::kClassName);
}

// Null stands for an unknown building as well as for a missing game model, so without that model
// the lists below accept no building.
std::shared_ptr<DecorationVO> definitionOf(const MuseumDecorationVO& building)
{
    auto game = userGameModel();
    return game ? game->getDecorationWithDid(intValueOf(building.did)) : nullptr;
}

} // namespace

UserModel::UserModel()
    : IModel(kClassName, userProperties())
{
}

UserModel::~UserModel() = default;

// Null is a normal answer that callers have to test for.
std::shared_ptr<UserModel> UserModel::shared()
{
    auto model = ModelManager::getModelManagerInstance()->getModelAs<UserModel>(kClassName);
    if (!model)
        TRACE_LINE(kTraceErr, "no player model");
    return model;
}

// Observable setters

void UserModel::setXp(std::int32_t xp)
{
    // -1 means that no figure was given, and it is also the value before the first experience
    // arrives. Any other negative figure is raised to 0 below.
    if (xp == -1)
        return;
    const std::int32_t old = xp_;
    xp_ = std::max(xp, 0);
    auto game = userGameModel();
    // The experience is still stored and announced, but level and definition stay behind until a
    // later call finds the game model.
    if (!game) {
        TRACE_LINE(kTraceErr, "no game model: the level stays {}", level_);
        updateChangedList("xp");
        return;
    }
    // The initial -1 has no level of its own: the first experience never counts as a level-up.
    std::int32_t oldLevel = 1;
    std::shared_ptr<LevelDefinitionVO> oldRow;
    if (old >= 0) {
        oldLevel = game->calculateLevelWithXp(old);
        oldRow = game->getLevelDefinition(oldLevel);
    }
    level_ = game->calculateLevelWithXp(xp_);
    currentLevelDefinition_ = game->getLevelDefinition(level_);
    // oldRow is empty for the first experience, which rules out a level-up there. Several levels
    // gained in one step give a single call with the final row: going from 3 to 5 runs levelUp
    // once, for 5.
    if (oldRow && currentLevelDefinition_ && !game->isMaxLevel(oldLevel)
        && intValueOf(currentLevelDefinition_->level) > intValueOf(oldRow->level))
        levelUp(currentLevelDefinition_);
    updateChangedList("xp");
}

// The popups depend on the screens and are left out during the tutorial, but the energy refill at
// the end runs in either case.
void UserModel::levelUp(const std::shared_ptr<LevelDefinitionVO>& row)
{
    TRACE_SCOPE(kTraceInfo, "level up to {}", level_);
    const auto& screens = GameServices::current().screens;
    if (!screens) {
        TRACE(kTraceWarn, "no screens: the level-up popup is skipped");
    } else if (!screens->isTutorialMode()) {
        // The popup receives the row itself inside the value, so it shows the level this call was
        // made for.
        screens->addQueuedPopup(kLevelUpPopup,
            Value::dictionary({ { "levelDef", Value::object("LevelDefinitionVO", Dictionary {}, row) } }));
        auto game = userGameModel();
        if (game && game->gameRules && level_ >= game->gameRules->appRatingUnlockLevel)
            screens->userDidSignificantEvent();
        for (const auto& [level, type] : kHintUnlockLevels) {
            if (level_ == level)
                screens->showPopupInOnlyHogMode(kUnlockHintPopup, Value::dictionary({ { "type", type } }));
        }
    }
    // A row without its energy cap refills nothing rather than emptying the player's energy. The
    // new level's cap is the maximum from now on, as the server counts it at the same level-up:
    // one rule, from the level table, so the bar never shows another maximum than the server's.
    if (row->max_energy && !row->max_energy->empty()) {
        // A cap of "30" sets both the maximum and the energy to 30. An intake that calls setEnergy
        // after setXp replaces this refill with the server's figure.
        setMaxEnergy(intValue(*row->max_energy));
        setEnergy(intValue(*row->max_energy));
    }
}

void UserModel::setEnergy(std::int32_t energy)
{
    // As with experience, -1 stands for a figure that was not given and changes nothing.
    if (energy == -1)
        return;
    updateEnergyWithoutNotification(energy);
    updateChangedList("energy");
}

// Skips both the -1 test and the change notice that setEnergy adds, so the caller has to care for
// them.
void UserModel::updateEnergyWithoutNotification(std::int32_t energy)
{
    // Compares with the energy still held, so it must run before the assignment. Only a drop that
    // ends at or below the threshold is reported, and a further drop below it reports again.
    if (energy < energy_ && energy <= kLowEnergyReport) {
        if (const auto& partner = GameServices::current().partner)
            partner->updateUserLoginCount();
    }
    energy_ = energy;
}

void UserModel::setIngameCash(std::int32_t cash)
{
    if (cash == -1)
        return;
    ingameCash_ = cash;
    updateChangedList("ingameCash");
}

// There is no -1 test here or in the setters for the maximum of energy, the tools and the
// reputation: they store what they are given, so callers first make sure that a figure was sent.
void UserModel::setRealCash(std::int32_t cash)
{
    realCash_ = cash;
    updateChangedList("realCash");
}

void UserModel::setMaxEnergy(std::int32_t maxEnergy)
{
    maxEnergy_ = maxEnergy;
    updateChangedList("maxEnergy");
}

void UserModel::setGoggles(std::int32_t count)
{
    goggles_ = count;
    updateChangedList("goggles");
}

void UserModel::setFlash(std::int32_t count)
{
    flash_ = count;
    updateChangedList("flash");
}

void UserModel::setThermometer(std::int32_t count)
{
    thermometer_ = count;
    updateChangedList("thermometer");
}

void UserModel::setReputation(std::int32_t reputation)
{
    // The old value must be saved before it is overwritten. After 40, 55 and 50 the last
    // reputation is 55, the current one 50 and the maximum still 55.
    lastReputation_ = reputation_;
    reputation_ = reputation;
    maxReputation_ = std::max(maxReputation_, reputation);
    updateChangedList("reputation");
}

void UserModel::setTheGardenName(std::optional<std::string> name)
{
    gardenName_ = std::move(name);
    updateChangedList("gardenName");
    // Runs at once, even when the name is set in the middle of an intake's edit.
    if (const auto& screens = GameServices::current().screens)
        screens->updateISOTopHud();
}

void UserModel::setPlayID(std::optional<std::string> playID)
{
    playID_ = std::move(playID);
    updateChangedList("playID");
}

// Record intake

void UserModel::setUserVO(const std::shared_ptr<UserVO>& record)
{
    TRACE_SCOPE(kTraceInfo, "setUserVO");
    if (!record) {
        TRACE(kTraceErr, "no user record: the player model keeps its values");
        return;
    }
    const UserVO& r = *record;
    userVO_ = record;
    // The identity fields are copied as they come, so one the record lacks becomes empty here,
    // unlike the counters further down, which keep their values.
    garden_liking_score_ = r.garden_liking_score;
    profile_pic_id_ = r.profile_pic_id;
    playID_ = r.playId;
    userId_ = r.userId;
    sn_id_ = r.sn_id;
    sn_type_ = r.sn_type;
    firstName_ = r.first_name;
    lastName_ = r.last_name;
    // Set before setReputation, which raises the maximum from whatever is held, and put back after
    // it, so the record's figure wins even when it is below the current reputation.
    const auto maxReputation = sentCount(r.max_reputation, "max_reputation", kCount);
    if (maxReputation)
        maxReputation_ = *maxReputation;

    beginEdit();
    // The maximum goes in before the experience, so a level-up started by setXp can still replace
    // it with the new level's cap. If no maximum was ever known, -1 gives way to 0.
    if (auto value = sentCount(r.max_energy, "max_energy", kMaxEnergy))
        setMaxEnergy(*value);
    else if (maxEnergy_ == -1)
        setMaxEnergy(0);
    if (auto value = sentCount(r.reputation, "reputation", kCount))
        setReputation(*value);
    // The xpSent flag tells a figure the server sent from one that merely stands in the record.
    // With none sent, experience still unknown becomes 0 and known experience stays.
    if (auto value = r.xpSent ? sentCount(r.xp, "xp", kCount) : std::nullopt)
        setXp(*value);
    else if (xp_ == -1)
        setXp(0);
    // Has to follow setXp: a level-up refills the energy, and the record's own figure must then
    // replace that refill.
    if (auto value = sentCount(r.energy, "energy", kEnergy))
        setEnergy(*value);
    if (auto value = sentCount(r.flash, "flash", kCount))
        setFlash(*value);
    if (auto value = sentCount(r.goggles, "goggles", kCount))
        setGoggles(*value);
    if (auto value = sentCount(r.thermometer, "thermometer", kCount))
        setThermometer(*value);
    // This figure and the dates and counts below have no setter, so they are written directly and
    // no change is noted for them. Those read without a range may take any 32-bit value, negative
    // ones included.
    if (auto value = sentCount(r.time_elapsed_for_energy_regen, "time_elapsed_for_energy_regen"))
        energyElapsedTime_ = *value;
    if (auto value = sentCount(r.daily_bonus_timestamp, "daily_bonus_timestamp"))
        dailyBonusStamp_ = *value;
    if (auto value = sentCount(r.last_login_date, "last_login_date"))
        lastLoginDate_ = *value;
    if (auto value = sentCount(r.come_back_count, "come_back_count"))
        comeBackCount_ = *value;
    if (maxReputation)
        maxReputation_ = *maxReputation; // the record's, not what setReputation raised it to
    if (auto value = sentCount(r.ingame_cash, "ingame_cash", kCount))
        setIngameCash(*value);
    if (auto value = sentCount(r.real_cash, "real_cash", kCount))
        setRealCash(*value);
    if (auto value = sentCount(r.tutorial_stage, "tutorial_stage"))
        tutorialStage_ = *value;
    if (auto value = sentCount(r.energy_cans, "energy_cans", kCount))
        energyCans_ = *value;

    // A "Prices" entry sent as null keeps the multiplier; a missing one clears it.
    const Value* pricesEntry = r.ab_test_vals.isKeyed() ? r.ab_test_vals.find("Prices") : nullptr;
    // Only the inner record is kept: an entry {"prices": {"value": 2}} stores {"value": 2}, where
    // getScaledRealCash looks for its multiplier. An entry that is neither null nor a dictionary
    // clears it as well.
    if (!pricesEntry || !pricesEntry->isNull())
        prices_ = pricesEntry && pricesEntry->isKeyed() ? (*pricesEntry)["prices"] : Value();

    if (r.garden_name)
        setTheGardenName(r.garden_name);
    else
        gardenName_.reset();

    if (!r.scene_scores.isNull())
        updateSceneScores(r.scene_scores);
    update();
}

// Tests a record without changing the player. It uses the same ranges as setUserVO, but where that
// skips a single bad figure, this names the first one found so that the whole record can be turned
// down.
std::optional<std::string> UserModel::refusedFigures(const UserVO& r)
{
    // The figures are pointed to rather than copied; a null pointer marks experience that was not
    // sent and is passed over.
    const std::pair<const std::optional<std::string>*, std::pair<const char*, NumberRange>> figures[] = {
        { &r.max_energy, { "max_energy", kMaxEnergy } },
        { &r.energy, { "energy", kEnergy } },
        { r.xpSent ? &r.xp : nullptr, { "xp", kCount } },
        { &r.reputation, { "reputation", kCount } },
        { &r.max_reputation, { "max_reputation", kCount } },
        { &r.ingame_cash, { "ingame_cash", kCount } },
        { &r.real_cash, { "real_cash", kCount } },
        { &r.flash, { "flash", kCount } },
        { &r.goggles, { "goggles", kCount } },
        { &r.thermometer, { "thermometer", kCount } },
        { &r.energy_cans, { "energy_cans", kCount } },
    };
    for (const auto& [text, field] : figures) {
        // Missing and empty texts count as left out, just as sentCount treats them, and give no
        // reason to refuse.
        if (!text || !*text || (*text)->empty())
            continue;
        if (auto read = checkedIntegerText(**text, field.second); !read)
            return "the player's \"" + std::string(field.first) + "\": " + read.error();
    }
    return std::nullopt;
}

// Keeps one score per scene: a new one replaces the score stored under the same mid, and a score
// without a mid is dropped.
void UserModel::storeSceneScore(const std::shared_ptr<ScoreVO>& score)
{
    if (!score || !score->mid)
        return;
    if (!sceneScores_)
        sceneScores_.emplace();
    (*sceneScores_)[*score->mid] = score;
}

void UserModel::updateSceneScores(const Value& scores)
{
    // Done before the array test, so even a value of another kind turns "no scores known" into an
    // empty table.
    if (!sceneScores_)
        sceneScores_.emplace();
    if (!scores.isArray())
        return;
    // The scores are merged: scenes not named here keep theirs, and of two entries for one scene
    // the later one stays.
    for (const Value& item : scores.items()) {
        auto score = singleRecordOf<ScoreVO>(item, "a scene score");
        if (score && score->mid)
            (*sceneScores_)[*score->mid] = score;
    }
}

void UserModel::setSimpleUserVO(const SimpleUserVO& s)
{
    TRACE_SCOPE(kTraceInfo, "setSimpleUserVO");
    profile_pic_id_ = s.profile_pic_id;
    playID_ = s.playId;
    userId_ = s.userId;
    // This record brings no names, so they are emptied rather than left over from the player shown
    // before. Reputation and the maximum of energy are not touched by the record itself.
    firstName_ = std::string();
    lastName_ = std::string();
    beginEdit();
    // Experience goes before energy for the same reason as in setUserVO: the sent energy must
    // outlast a level-up's refill.
    if (auto value = s.xpSent ? sentCount(s.xp, "xp", kCount) : std::nullopt)
        setXp(*value);
    else if (xp_ == -1)
        setXp(0);
    if (auto value = sentCount(s.energy, "energy", kEnergy))
        setEnergy(*value);
    if (auto value = sentCount(s.flash, "flash", kCount))
        setFlash(*value);
    if (auto value = sentCount(s.goggles, "goggles", kCount))
        setGoggles(*value);
    if (auto value = sentCount(s.thermometer, "thermometer", kCount))
        setThermometer(*value);
    if (auto value = sentCount(s.ingame_cash, "ingame_cash", kCount))
        setIngameCash(*value);
    if (auto value = sentCount(s.energy_cans, "energy_cans", kCount))
        energyCans_ = *value;
    if (auto value = sentCount(s.real_cash, "real_cash", kCount))
        setRealCash(*value);
    if (s.garden_name)
        setTheGardenName(s.garden_name);
    else
        gardenName_.reset();
    // The value is already stored above; the setter is called so that the change is also noted
    // inside the edit.
    setPlayID(s.playId);
    update();
}

// The figures arrive here as optional numbers and are stored without a range test, so the actions
// check them with ReplyFigureRules first.
void UserModel::updateUserModelWithShopVO(const ShopVO& shop)
{
    TRACE_SCOPE(kTraceInfo, "updateUserModelWithShopVO");
    beginEdit();
    if (shop.ingame_cash)
        setIngameCash(*shop.ingame_cash);
    if (shop.real_cash)
        setRealCash(*shop.real_cash);
    if (shop.reputation)
        setReputation(*shop.reputation);
    if (shop.max_energy)
        setMaxEnergy(*shop.max_energy);
    else if (maxEnergy_ == -1)
        setMaxEnergy(0);
    // Energy is set before experience here, so when the experience brings a new level, the refill
    // from its cap is what remains.
    if (shop.energy)
        setEnergy(*shop.energy);
    if (shop.xp)
        setXp(*shop.xp);
    else if (xp_ == -1)
        setXp(0);
    if (shop.goggles)
        setGoggles(*shop.goggles);
    if (shop.flash)
        setFlash(*shop.flash);
    if (shop.thermometer)
        setThermometer(*shop.thermometer);
    TRACE(kTraceInfo,
        "user model updated ingameCash:{} realcash:{} reputation:{} energy:{} maxEnergy:{} xp:{} goggles:{} flash:{} "
        "thermometer:{}",
        ingameCash_, realCash_, reputation_, energy_, maxEnergy_, xp_, goggles_, flash_, thermometer_);
    update();
}

void UserModel::updateUserData(const Value& progress)
{
    TRACE_SCOPE(kTraceInfo, "updateUserData");
    // Only figures in their range are taken: any other leaves the bar as it was.
    const auto figures = ReplyFigures::ofQuestProgress(progress);
    // One bad figure refuses the whole progress: with "xp" 120 and "energy" -4 the experience is
    // not applied either. The null game model and the -1 leave out the level step.
    if (!figures || ReplyFigureRules::refused(*figures, nullptr, -1)) {
        TRACE_LINE(kTraceErr, "the quest progress's figures are refused; the player's stay as they are");
        return;
    }
    beginEdit();
    // Experience first, so that an energy figure in the same progress replaces the refill of a
    // level-up.
    if (figures->xp)
        setXp(static_cast<std::int32_t>(*figures->xp));
    if (figures->energy)
        setEnergy(static_cast<std::int32_t>(*figures->energy));
    if (figures->ingameCash)
        setIngameCash(static_cast<std::int32_t>(*figures->ingameCash));
    update();
}

// Placed buildings and inventory

void UserModel::setMuseumDecorationsArray(const DecorationList& placed)
{
    // Buildings are added to those already held and duplicates are not looked for, so a second
    // call extends the list.
    if (!museumDecorations_)
        museumDecorations_.emplace();
    for (const auto& building : placed) {
        if (building && definitionOf(*building))
            museumDecorations_->push_back(building);
        else if (building)
            TRACE_LINE(kTraceWarn, "placed building {} has no definition", building->didText());
    }
}

void UserModel::setUserInventory(const DecorationList& stored)
{
    // Unlike the placed list, the inventory starts afresh with each call, and whatever was stored
    // before is dropped.
    userInventoryDictionary_.emplace();
    for (const auto& building : stored) {
        if (!building)
            continue;
        // The kind comes from the definition, not from the building; a definition without a kind
        // files it under the empty text.
        if (auto definition = definitionOf(*building))
            (*userInventoryDictionary_)[definition->kind.value_or("")].push_back(building);
        else
            TRACE_LINE(kTraceWarn, "stored building {} has no definition", building->didText());
    }
}

void UserModel::addToUserMuseumDecorationList(const std::shared_ptr<MuseumDecorationVO>& building)
{
    // Does not create the list: until setMuseumDecorationsArray has run, the building is not
    // recorded.
    if (museumDecorations_ && building)
        museumDecorations_->push_back(building);
}

void UserModel::removeFromUserMuseumDecorationList(const std::shared_ptr<MuseumDecorationVO>& building)
{
    if (!museumDecorations_)
        return;
    auto& list = *museumDecorations_;
    // Compares the pointers, not the ids, so another object with the same mdid stays in the list.
    list.erase(std::remove(list.begin(), list.end(), building), list.end());
}

UserModel::DecorationList UserModel::getMuseumDecorationWithDid(std::string_view did) const
{
    DecorationList out;
    if (!museumDecorations_)
        return out;
    for (const auto& building : *museumDecorations_) {
        if (building->didText() == did)
            out.push_back(building);
    }
    return out;
}

bool UserModel::moveToInventoryWithMuseum(const std::shared_ptr<MuseumDecorationVO>& building)
{
    if (!building)
        return false;
    // Looked up before anything changes: without a definition there is no kind to file the
    // building under, and it stays placed as it was.
    auto definition = definitionOf(*building);
    if (!definition)
        return false;
    if (!userInventoryDictionary_)
        userInventoryDictionary_.emplace();
    // A stored piece has no cell, as the server records it; a later placement gives it one.
    building->m_x = -1;
    building->m_z = -1;
    building->in_use = 0;
    (*userInventoryDictionary_)[definition->kind.value_or("")].push_back(building);
    // Comes after the inventory has taken its share of ownership. A building that was not in the
    // placed list is simply not found, and the move still succeeds.
    removeFromUserMuseumDecorationList(building);
    return true;
}

bool UserModel::moveToInventoryWithMdid(std::int32_t mdid)
{
    if (!museumDecorations_)
        return false;
    for (const auto& building : *museumDecorations_) {
        // A copy of the pointer is passed because the move erases the element from the list being
        // walked, which would alter a reference to it. Returning at once also keeps the loop from
        // using iterators the erase has made invalid.
        if (building->mdid == mdid)
            return moveToInventoryWithMuseum(std::shared_ptr<MuseumDecorationVO>(building));
    }
    return false;
}

UserModel::DecorationList UserModel::getInventoryDataWithDid(const Value& did) const
{
    DecorationList out;
    if (!userInventoryDictionary_)
        return out;
    // Compared as whole numbers, so an id sent as the text "12" finds a building that holds the
    // number 12.
    const std::int32_t wanted = intValueOf(did);
    for (const auto& [kind, list] : *userInventoryDictionary_) {
        for (const auto& building : list) {
            if (intValueOf(building->did) == wanted)
                out.push_back(building);
        }
    }
    return out;
}

// Both ids must match, as several stored buildings can share a did. At most one is removed, and
// its kind's list stays in the inventory even when it becomes empty.
bool UserModel::removeInventoryDataWithDid(const Value& did, std::int32_t mdid)
{
    if (!userInventoryDictionary_)
        return false;
    const std::int32_t wanted = intValueOf(did);
    for (auto& [kind, list] : *userInventoryDictionary_) {
        auto found = std::find_if(list.begin(), list.end(),
            [&](const auto& building) { return intValueOf(building->did) == wanted && building->mdid == mdid; });
        if (found != list.end()) {
            list.erase(found);
            return true;
        }
    }
    return false;
}

std::optional<UserModel::DecorationList> UserModel::getAllInventoryData() const
{
    if (!userInventoryDictionary_)
        return std::nullopt;
    DecorationList all;
    for (const auto& [kind, list] : *userInventoryDictionary_)
        all.insert(all.end(), list.begin(), list.end());
    // An inventory with nothing but empty lists answers none, the same as one that was never
    // loaded.
    if (all.empty())
        return std::nullopt;
    return all;
}

std::map<std::string, UserModel::DecorationList> UserModel::getAllInventoryDataGrouped() const
{
    std::map<std::string, DecorationList> groups;
    if (!userInventoryDictionary_)
        return groups;
    for (const auto& [kind, list] : *userInventoryDictionary_) {
        // Buildings of one did are kept apart by stage: did 7 at stage 2 goes under "7_2".
        for (const auto& building : list)
            groups[building->didText() + "_" + std::to_string(building->cur_stage)].push_back(building);
    }
    return groups;
}

// Prices

std::int32_t UserModel::getScaledRealCash(std::int32_t gold) const
{
    // What is free stays free; without this test the minimum below would make it cost 1.
    if (gold == 0)
        return 0;
    // Without a price record (or a multiplier in it) prices stand as they are.
    const Value* multiplier = prices_.isKeyed() ? prices_.find("value") : nullptr;
    // A null multiplier counts as 1, like a missing one. A price of 30 with a multiplier of 2
    // gives 60.
    const std::int64_t factor = multiplier && !multiplier->isNullish() ? intValueOf(*multiplier) : 1;
    // Multiplied in 64 bits, since the product can pass the 32-bit range: 100000 times 50000 is
    // 5000000000, which is then held at 2147483647. A multiplier of 0 ends at the minimum of 1.
    const std::int64_t scaled = static_cast<std::int64_t>(gold) * factor;
    if (scaled < 1)
        return 1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(scaled, INT32_MAX));
}

} // namespace tessaly
