/*
 * Keeps the game's definitions and the player's state that depends on them, and answers rule
 * questions such as level, upgrade, mastery, price and unlock. Loaders fill the tables, several
 * under text keys joined from record fields, and the lookups build the same keys again from
 * numbers. Some steps depend on earlier ones: decorations must be loaded before the upgrade
 * requirements, and the mission model must hold its stories before setUserMissions. A mission
 * unlock and a new time crystal holding are announced by notification once they are stored.
 */
#include "server/modelInterface/GameModel.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/IMissionStories.h"
#include "server/modelInterface/IPlayerReputation.h"
#include "server/modelInterface/IWorldBuildings.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/ModelServices.h"
#include "server/modelInterface/Utils.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "server/vo/UpgradeResultVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "server/vo/UserUnlockedItemsVO.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// The model's properties in declaration order; their indices name its subsets.
std::vector<std::string> gameProperties()
{
    return { "levelDefinitionArray", "decorationDefinitionDictionary", "decorationTextManager", "unlockedItemsArray",
        "MasteryLevels", "gameRules", "burstlyParameters", "m_instantFinishTimePerUnit", "m_energyCanValue",
        "hintJamDictionary", "energyCost", "m_timeCrystalCost", "upgradeResults", "m_materialInventory",
        "globalLeaderBoard", "reLeaderBoard", "isPayer", "share_apps", "self_app_rating_url", "x_promo_offers",
        "dimensionIds", "decorationUpgradeRequirementsDictionary", "m_askableMaterialArray", "m_upgradeDMs",
        "m_currentServerTime", "gameStartTime", "gameStartTimeClient", "currentMission", "nextMissionToBeUnlocked",
        "abTest", "loginMask", "socialUserWithKIVData", "contactsUserData", "currentSceneFriendsScore",
        "sortedArrayOfWonders", "fenceStaticData", "fenceSimData", "isGameResignedActive", "firstNewspaperLoad",
        "firstSocialLoad", "isSceneCheatEnabled", "unlockBuildingsCheat", "finishConstructionCheat", "wonderToUnlock" };
}

std::int32_t intOf(const std::optional<std::string>& text)
{
    return intValue(text.value_or(""));
}
std::string textOf(const std::optional<std::string>& text)
{
    return text.value_or("");
}

constexpr std::int32_t kUnderConstruction = 0;

} // namespace

GameModel::GameModel()
    : IModel(kClassName, gameProperties())
{
}

GameModel::~GameModel() = default;

// Levels

std::int32_t GameModel::calculateLevelWithXp(std::int32_t xp) const
{
    const auto& rows = levelDefinitionArray;
    if (rows.empty())
        return 1;
    // A row covers the xp from its own required_xp up to, but not including, the next row's, so
    // the rows must be in ascending order. With rows at 0, 100 and 250, an xp of 99 gives the
    // first row's level and 100 the second's.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        if (intOf(rows[i]->required_xp) <= xp && xp < intOf(rows[i + 1]->required_xp))
            return intValueOf(rows[i]->level);
    }
    // The last row has no upper end. An xp below the first row matches nothing and falls through
    // to level 1.
    if (xp >= intOf(rows.back()->required_xp))
        return intValueOf(rows.back()->level);
    return 1;
}

std::shared_ptr<LevelDefinitionVO> GameModel::getLevelDefinition(std::int32_t level) const
{
    for (const auto& row : levelDefinitionArray) {
        if (intValueOf(row->level) == level)
            return row;
    }
    return nullptr;
}

std::int32_t GameModel::requiredXPForLevel(std::int32_t level) const
{
    auto row = getLevelDefinition(level);
    // An unknown level gives 0, the same answer as a level that requires no xp.
    return row ? intOf(row->required_xp) : 0;
}

bool GameModel::isMaxLevel(std::int32_t level) const
{
    // Matches calculateLevelWithXp, which answers 1 while there are no definitions.
    if (levelDefinitionArray.empty())
        return level == 1;
    // The highest level is searched for, so this test does not depend on the order of the rows. A
    // level above the highest is not the maximum either, as the test is for equality.
    std::int32_t highest = intValueOf(levelDefinitionArray.front()->level);
    for (const auto& row : levelDefinitionArray)
        highest = std::max(highest, intValueOf(row->level));
    return level == highest;
}

// Definitions

void GameModel::setDecorationDictionary(const DecorationList& definitions)
{
    TRACE_SCOPE(kTraceInfo, "count={}", definitions.size());
    // Decided by whether the dictionary exists, not by its content: a first call with an empty
    // list still makes the next call a later load.
    const bool first = !m_decorationDefinitionDictionary;
    if (first)
        m_decorationDefinitionDictionary.emplace();
    auto& byKind = *m_decorationDefinitionDictionary;
    for (const auto& definition : definitions) {
        // Without an asset url a definition is dropped here, and getDecorationWithDid will not
        // find it.
        if (!definition || !definition->m_asset_url)
            continue;
        const std::string kind = textOf(definition->kind);
        auto it = byKind.find(kind);
        if (it == byKind.end()) {
            byKind[kind].push_back(definition);
            continue;
        }
        if (first) {
            it->second.push_back(definition); // the first load keeps repeated dids
            continue;
        }
        // On later loads a did already held under this kind keeps its old definition; the new one
        // is neither merged nor swapped in.
        bool known = std::any_of(
            it->second.begin(), it->second.end(), [&](const auto& held) { return held->did == definition->did; });
        if (!known) {
            it->second.push_back(definition);
            TRACE(kTraceInfo, "adding new decoration : {}", textOf(definition->name));
        }
    }
}

std::shared_ptr<DecorationVO> GameModel::getDecorationWithDid(std::int32_t did) const
{
    if (!m_decorationDefinitionDictionary)
        return nullptr;
    // The did is compared as an integer across all kinds, and the first match is returned.
    // Repeated dids from the first load therefore hide the later ones.
    for (const auto& [kind, list] : *m_decorationDefinitionDictionary) {
        for (const auto& definition : list) {
            if (intOf(definition->did) == did)
                return definition;
        }
    }
    return nullptr;
}

const GameModel::DecorationList* GameModel::getDecorationDataWithKind(std::string_view kind) const
{
    if (!m_decorationDefinitionDictionary)
        return nullptr;
    auto it = m_decorationDefinitionDictionary->find(std::string(kind));
    // Points at the list inside the dictionary, not at a copy. Null means either that nothing was
    // loaded or that the kind is unknown.
    return it == m_decorationDefinitionDictionary->end() ? nullptr : &it->second;
}

std::optional<std::string> GameModel::getTitleOfDecoration(std::string_view key) const
{
    const Value& text = decorationTextManager[key]["title"];
    // Anything but a string gives none, on which shownTitleOf falls back to the catalogue's title.
    return text.isString() ? std::optional<std::string>(text.asString()) : std::nullopt;
}

std::optional<std::string> GameModel::getDescriptionOfDecoration(std::string_view key) const
{
    const Value& text = decorationTextManager[key]["description"];
    return text.isString() ? std::optional<std::string>(text.asString()) : std::nullopt;
}

std::string GameModel::thumbnailKey(const std::string& imagePath)
{
    return kThumbnailFolder + imagePath + kThumbnailFile;
}

void GameModel::loadImageInImageView(std::shared_ptr<ImageView> imageView, const DecorationVO& decoration) const
{
    // A definition without a picture name has no thumbnail to ask for.
    if (!decoration.image_path) {
        TRACE_LINE(kTraceErr, "decoration {} has no image_path", decoration.did.value_or("(null)"));
        return;
    }
    Utils::loadImageForPath(thumbnailKey(*decoration.image_path), std::move(imageView));
}

std::shared_ptr<DecorationVO> GameModel::getUpgradedStaticDM(const Value& did)
{
    // The upgraded copy is kept under the did's text, so repeated calls return the same object.
    const std::string key = stringValueOf(did);
    if (auto it = m_upgradeDMs.find(key); it != m_upgradeDMs.end())
        return it->second;
    auto source = getDecorationWithDid(intValueOf(did));
    if (!source)
        return nullptr;
    // The changes go into a copy because the source is the shared catalogue definition, which must
    // keep its own paths and key.
    auto copy = DecorationVO::initWithDecorationVO(*source);
    const std::string picture = textOf(source->image_path);
    // For the picture name "mill" this gives "img/buildings/mill_upgraded/mill_upgraded.bld", and
    // the image path becomes "mill_upgraded".
    copy->m_asset_url = fmt::format("img/buildings/{0}_upgraded/{0}_upgraded.bld", picture);
    copy->image_path = picture + "_upgraded";
    copy->m_key = textOf(source->m_key) + "_upgraded";
    m_upgradeDMs[key] = copy;
    return copy;
}

// Upgrades and construction

void GameModel::updateUpgradeResults(const std::vector<std::shared_ptr<UpgradeResultVO>>& results)
{
    if (!m_upgradeResults)
        m_upgradeResults.emplace();
    // The key is kind, subkind and level, as in "3_1_2". A result with a key already held replaces
    // the earlier one, and results not named in this call stay.
    for (const auto& result : results) {
        if (result)
            (*m_upgradeResults)[textOf(result->kind) + "_" + textOf(result->subkind) + "_" + textOf(result->level)]
                = result;
    }
}

std::shared_ptr<UpgradeResultVO> GameModel::getUpgradeResultVOWithKind(
    std::int32_t kind, std::int32_t subKind, std::int32_t level) const
{
    if (!m_upgradeResults)
        return nullptr;
    // The key is built from integers, so a record is found only if its fields were written as
    // plain decimals: "2" matches, "02" does not.
    auto it = m_upgradeResults->find(fmt::format("{}_{}_{}", kind, subKind, level));
    return it == m_upgradeResults->end() ? nullptr : it->second;
}

std::optional<std::vector<std::shared_ptr<UpgradeResultVO>>> GameModel::getUpgradeResultArrayWithKind(
    std::int32_t kind, std::int32_t subKind) const
{
    if (!m_upgradeResults)
        return std::nullopt;
    // The closing underscore keeps subkinds apart: "3_1_" takes "3_1_2" but not "3_12_2".
    const std::string prefix = fmt::format("{}_{}_", kind, subKind);
    std::vector<std::shared_ptr<UpgradeResultVO>> out;
    for (const auto& [key, result] : *m_upgradeResults) {
        if (hasPrefix(key, prefix))
            out.push_back(result);
    }
    return out;
}

std::int32_t GameModel::calculatedReputationForDecoration(const DecorationVO& decoration, std::int32_t level) const
{
    std::int64_t sum = 0;
    // Stage 1 is the decoration as built, so at level 1 or below only its own reputation counts.
    if (level >= 2) {
        auto results = getUpgradeResultArrayWithKind(intOf(decoration.kind), intOf(decoration.sub_kind));
        // For each stage 2..level, the first result of that stage (walking the results, not
        // every stage number, so a huge level costs nothing).
        std::vector<std::int32_t> counted;
        for (const auto& result : results.value_or(std::vector<std::shared_ptr<UpgradeResultVO>> {})) {
            std::int32_t stage = intOf(result->level);
            if (stage < 2 || stage > level || IModel::isElement(stage, counted))
                continue;
            counted.push_back(stage);
            sum += intOf(result->reputation);
        }
    }
    // The stage gains count once per tile of the footprint, the base reputation once. With base
    // 10, gains of 1 and 2 for stages 2 and 3, width 2 and length 3, level 3 gives 10 + 3 * 2 * 3
    // = 28. The sum is made in 64 bits and clamped before it is narrowed.
    std::int64_t total = intOf(decoration.reputation) + sum * decoration.m_width * intOf(decoration.length);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
}

void GameModel::initializeDecorationUpgradeRequirements(
    const std::vector<std::shared_ptr<UpgradeRequirementVO>>& requirements)
{
    TRACE_SCOPE(kTraceInfo, "count={}", requirements.size());
    // Both tables are rebuilt from scratch, so a repeated call replaces the earlier requirements.
    m_decorationUpgradeRequirementsDictionary.clear();
    m_askableMaterialArray.clear();
    m_dimensionIds = { { "0", "all" }, { "1", "1x1" }, { "2", "1x2" }, { "3", "2x1" }, { "4", "2x2" }, { "5", "3x3" } };

    // A working copy of the materials, from which each match is erased below, so a material named
    // by several requirements becomes askable once. If the decorations are not loaded yet, it is
    // empty and so is the askable list.
    DecorationList candidates;
    if (const DecorationList* materials = getDecorationDataWithKind(DecorationVO::kKindMaterial))
        candidates = *materials;
    for (const auto& requirement : requirements) {
        if (!requirement)
            continue;
        // A requirement marked is_silver adds no askable material but is still filed under its key
        // below.
        if (!boolValue(textOf(requirement->is_silver))) {
            const std::int32_t material = intOf(requirement->material);
            auto found = std::find_if(candidates.begin(), candidates.end(),
                [&](const auto& candidate) { return intOf(candidate->did) == material; });
            if (found != candidates.end()) {
                m_askableMaterialArray.push_back(*found);
                candidates.erase(found);
            }
        }
        // Kind 3, subkind 1, level 2 and size "4" are filed under "3_1_2_2x2". A size missing from
        // the table leaves the last part of the key empty.
        auto dimension = m_dimensionIds.find(textOf(requirement->size));
        std::string key = fmt::format("{}_{}_{}_{}", textOf(requirement->kind), textOf(requirement->subkind),
            textOf(requirement->level), dimension == m_dimensionIds.end() ? "" : dimension->second);
        m_decorationUpgradeRequirementsDictionary[key].push_back(requirement);
    }
}

std::vector<std::shared_ptr<UpgradeRequirementVO>> GameModel::getUpgradeRequirements(
    std::int32_t kind, std::int32_t subKind, std::int32_t level, std::string_view dimension) const
{
    std::vector<std::shared_ptr<UpgradeRequirementVO>> out;
    // Requirements for the exact size come first, followed by those that hold for all sizes.
    // Neither key has to exist, and the result may be empty.
    for (const std::string& key : { fmt::format("{}_{}_{}_{}", kind, subKind, level, dimension),
             fmt::format("{}_{}_{}_all", kind, subKind, level) }) {
        auto it = m_decorationUpgradeRequirementsDictionary.find(key);
        if (it != m_decorationUpgradeRequirementsDictionary.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

std::int32_t GameModel::finishPriceForSeconds(std::int64_t seconds, double secondsPerUnit)
{
    if (seconds == 0)
        return 0;
    // A unit that is not a positive number prices nothing (a negative one would pay the player).
    if (!(secondsPerUnit > 0))
        return 0;
    // Less than half a unit would round to a price of 0, yet time left must cost something. At 300
    // seconds per unit, 100 seconds cost 1 by this line, 449 cost 1 by rounding and 450 cost 2.
    if (static_cast<double>(seconds) < secondsPerUnit / 2)
        return 1;
    double units = std::round(static_cast<double>(seconds) / secondsPerUnit); // halves away from zero
    return static_cast<std::int32_t>(std::min<double>(units, INT32_MAX));
}

std::int32_t GameModel::getBuildingRemainingConstructionTimeCost() const
{
    auto world = ModelServices::current().world;
    if (!world) {
        TRACE_LINE(kTraceWarn, "no world: nothing to finish");
        return 0;
    }
    std::int64_t seconds = 0;
    for (const auto& building : world->buildingConstructions()) {
        // Wonders are left out of the price even while they are under construction.
        if (building.activeState != kUnderConstruction || building.kind == DecorationVO::kKindWonder)
            continue;
        // Written as a negation so that a value that is not a number is skipped along with zero
        // and negative ones.
        if (!(building.timeRemain > 0))
            continue;
        // Capped first because casting a double beyond the integer type's range is undefined.
        seconds += static_cast<std::int64_t>(std::min<double>(building.timeRemain, INT32_MAX));
    }
    // The times are added up before pricing, so rounding happens once: three buildings with 100
    // seconds each cost 1 together at 300 seconds per unit, not 1 each.
    return finishPriceForSeconds(seconds, m_instantFinishTimePerUnit);
}

// Missions and unlocks

bool GameModel::isMissionUnlocked(std::int32_t missionId) const
{
    return std::any_of(unlockedItemsArray.begin(), unlockedItemsArray.end(), [&](const auto& item) {
        return item && item->itemType == UserUnlockedItemsVO::kTypeMission && item->itemId == missionId;
    });
}

bool GameModel::isStoryUnlocked(std::int32_t storyId) const
{
    return std::any_of(unlockedItemsArray.begin(), unlockedItemsArray.end(), [&](const auto& item) {
        return item && item->itemType == UserUnlockedItemsVO::kTypeStory && item->itemId == storyId;
    });
}

void GameModel::addUnlockItem(std::int32_t itemType, std::int32_t itemId)
{
    TRACE_SCOPE(kTraceInfo, "type={}, id={}", itemType, itemId);
    // Items already held are not looked for. A repeat does not change the answers of the unlock
    // tests, which ask for any match, but a repeated mission is announced again.
    unlockedItemsArray.push_back(std::make_shared<UserUnlockedItemsVO>(itemType, itemId));
    // Posted after the item is stored, so a listener that asks isMissionUnlocked gets true. Other
    // item types are added silently.
    if (itemType == UserUnlockedItemsVO::kTypeMission)
        NotificationCenter::defaultCenter().post(kSceneUnlocked);
}

void GameModel::setUserMissions()
{
    TRACE_SCOPE(kTraceInfo, "setUserMissions");
    auto models = ModelManager::getModelManagerInstance();
    // The name must stay equal to HOGModel::kClassName, since the model is looked up by this text
    // and used only through its interface.
    auto missions = models->getModelAs<IMissionStories>("HOGModel");
    auto player = models->getModelAs<IPlayerReputation>("UserModel");
    if (!missions || !player) {
        TRACE(kTraceWarn, "mission or player model missing");
        return;
    }
    const auto stories = missions->_stories();
    if (stories.empty())
        return;
    const std::int32_t reputation = player->reputation();
    // Reset only once there are stories to search; the returns above keep the earlier mission.
    // After the reset it stays null if nothing is left to unlock.
    nextMissionToBeUnlocked.reset();
    for (const auto& story : stories) {
        if (!story)
            continue;
        for (const auto& mission : story->missionRecords()) {
            // Missions within the current reputation or already unlocked are not waiting to be
            // opened.
            if (mission->reputation <= reputation || isMissionUnlocked(intOf(mission->mid)))
                continue;
            // The lowest requirement wins, and the strict comparison keeps the first of equals. At
            // reputation 5, locked missions needing 9, 7 and 7 give the first one with 7.
            if (!nextMissionToBeUnlocked || mission->reputation < nextMissionToBeUnlocked->reputation)
                nextMissionToBeUnlocked = mission;
        }
    }
}

// Mastery

void GameModel::initializeMasteryLevels(const Value& thresholds)
{
    if (thresholds.isNullish())
        return;
    // Each row holds its index as text, its name and the score it needs. getMasteryFor compares
    // the third column, so the thresholds have to rise from bronze to platinum.
    MasteryLevels = std::vector<MasteryRow> {
        { "0", "none_mastery", "0" },
        { "1", "bronze_mastery", stringValueOf(thresholds["bronze"]) },
        { "2", "silver_mastery", stringValueOf(thresholds["silver"]) },
        { "3", "gold_mastery", stringValueOf(thresholds["gold"]) },
        { "4", "platinum_mastery", stringValueOf(thresholds["platinum"]) },
    };
}

std::optional<GameModel::MasteryRow> GameModel::getMastery(std::int32_t index) const
{
    if (!MasteryLevels || index < 0 || static_cast<std::size_t>(index) >= MasteryLevels->size())
        return std::nullopt;
    return (*MasteryLevels)[static_cast<std::size_t>(index)];
}

std::optional<GameModel::MasteryRow> GameModel::getMasteryFor(std::int32_t score) const
{
    if (!MasteryLevels || MasteryLevels->empty())
        return std::nullopt;
    std::size_t row = 0;
    // Climbs while the next row's threshold is reached. With thresholds 100, 200, 300 and 400, a
    // score of 200 gives silver and 99 stays at the first row, which is also the floor for
    // negative scores.
    while (row + 1 < MasteryLevels->size() && intValue((*MasteryLevels)[row + 1][2]) <= score)
        ++row;
    return (*MasteryLevels)[row];
}

// Inventory and time crystals

void GameModel::updateNonplaceableInventory(const std::vector<std::shared_ptr<UserNonPlaceableVO>>& holdings)
{
    TRACE_SCOPE(kTraceInfo, "count={}", holdings.size());
    if (!m_materialInventory)
        m_materialInventory.emplace();
    // The holdings replace the inventory as a whole, so a material missing from them is gone
    // afterwards.
    m_materialInventory->clear();
    for (const auto& holding : holdings) {
        if (!holding)
            continue;
        // Time crystals take the other route because their change must be announced. The
        // notification is posted in the middle of this walk, when the holdings after it are not
        // yet filed.
        if (intOf(holding->kind) == UserNonPlaceableVO::kKindTimeCrystal)
            updateTimeCrystalCount(holding);
        else
            (*m_materialInventory)[textOf(holding->did)] = holding;
    }
}

void GameModel::updateTimeCrystalCount(const std::shared_ptr<UserNonPlaceableVO>& holding)
{
    if (!holding)
        return;
    // This method can be called on its own, before a full inventory has arrived.
    if (!m_materialInventory)
        m_materialInventory.emplace();
    (*m_materialInventory)[textOf(holding->did)] = holding;
    // Comes after the holding is stored, so getTimeCrystalMaterial already finds one when a
    // listener asks.
    NotificationCenter::defaultCenter().post(
        kTimeCrystalCountUpdate, holding.get(), Value::object("UserNonPlaceableVO", Dictionary {}, holding));
}

std::shared_ptr<UserNonPlaceableVO> GameModel::getTimeCrystalMaterial() const
{
    if (!m_materialInventory)
        return nullptr;
    // The inventory is keyed by did, so the crystal has to be searched for by its kind.
    for (const auto& [did, holding] : *m_materialInventory) {
        if (intOf(holding->kind) == UserNonPlaceableVO::kKindTimeCrystal)
            return holding;
    }
    return nullptr;
}

// Rules and ads

void GameModel::initBurstlyParametersArray(const Value& parameters)
{
    // Parameters that are not keyed leave the earlier ones in force.
    if (!parameters.isKeyed())
        return;
    Value copy = Value::dictionary();
    for (const char* key : { "burstlyPubID", "burstlyRefreshRate", "burstlyZoneIPad", "burstlyZoneIPhone",
             "burstlyIpadPostGameInterstitialZoneId", "burstlyIphonePostGameInterstitialZoneId" }) {
        // A key the parameters lack stays absent from the copy, and keys outside this list are
        // ignored.
        if (const Value* value = parameters.find(key))
            copy.set(key, *value);
    }
    // Replaced as a whole: values from an earlier call do not survive.
    burstlyParameters = copy;
}

} // namespace tessaly
