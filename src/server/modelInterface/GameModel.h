#pragma once

#include "foundation/Value.h"
#include "server/modelInterface/IGameModelClock.h"
#include "server/modelInterface/IModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class DecorationVO;
class GameRulesVO;
class ImageView;
class LevelDefinitionVO;
class MissionVO;
class UpgradeRequirementVO;
class UpgradeResultVO;
class UserNonPlaceableVO;
class UserUnlockedItemsVO;

// The shared store of the game's static data (levels, definitions and their texts, upgrade
// tables, mastery levels, prices, ads) and of run-time state every subsystem consults (server
// clock, current and next mission, unlocked items, inventory, developer switches). Filled by the
// bootstrap load and updated field by field later. Plain fields are plain stores: no property of
// this model is ever marked changed, so it posts no subset notifications, only "SceneUnlocked"
// and "timeCrystalCountUpdate". Tables are empty (none) until first set. Main thread only.
class GameModel : public IModel, public IGameModelClock {
public:
    static constexpr const char* kClassName = "GameModel";
    static constexpr const char* kSceneUnlocked = "SceneUnlocked";
    static constexpr const char* kTimeCrystalCountUpdate = "timeCrystalCountUpdate";
    // A definition's shop thumbnail: "Buildings/%@/thumb.png" of its image_path.
    static constexpr const char* kThumbnailFolder = "Buildings/";
    static constexpr const char* kThumbnailFile = "/thumb.png";

    using DecorationList = std::vector<std::shared_ptr<DecorationVO>>;
    using MasteryRow = std::array<std::string, 3>; // index, name (a text key), threshold score

    GameModel();
    ~GameModel() override;

    // Levels.
    // The level of the last row whose required experience is reached; 1 below the first row
    // and for an empty table.
    std::int32_t calculateLevelWithXp(std::int32_t xp) const;
    std::shared_ptr<LevelDefinitionVO> getLevelDefinition(std::int32_t level) const;
    std::int32_t requiredXPForLevel(std::int32_t level) const; // 0 when no row
    bool isMaxLevel(std::int32_t level) const; // empty table: level 1 only

    // Definitions.
    // Merges definitions by kind; later ones never replace earlier ones, and definitions
    // without an art address are left out.
    void setDecorationDictionary(const DecorationList& definitions);
    const std::optional<std::map<std::string, DecorationList>>& decorationDefinitionDictionary() const
    {
        return m_decorationDefinitionDictionary;
    }
    std::shared_ptr<DecorationVO> getDecorationWithDid(std::int32_t did) const;
    // None when no definition has that kind.
    const DecorationList* getDecorationDataWithKind(std::string_view kind) const;
    const DecorationList* getDecorationDefinitionWithKind(std::string_view kind) const
    {
        return getDecorationDataWithKind(kind);
    }
    std::optional<std::string> getTitleOfDecoration(std::string_view key) const;
    std::optional<std::string> getDescriptionOfDecoration(std::string_view key) const;
    // Streams the definition's shop thumbnail ("Buildings/<image_path>/thumb.png") into the view
    // through the world's load mediator.
    void loadImageInImageView(std::shared_ptr<ImageView> imageView, const DecorationVO& decoration) const;
    static std::string thumbnailKey(const std::string& imagePath);
    // The copy of a definition with its upgraded art, cached under the did; none when the did
    // names no definition.
    std::shared_ptr<DecorationVO> getUpgradedStaticDM(const Value& did);

    // Upgrades and construction.
    void updateUpgradeResults(const std::vector<std::shared_ptr<UpgradeResultVO>>& results);
    std::shared_ptr<UpgradeResultVO> getUpgradeResultVOWithKind(
        std::int32_t kind, std::int32_t subKind, std::int32_t level) const;
    // None when no results were ever stored.
    std::optional<std::vector<std::shared_ptr<UpgradeResultVO>>> getUpgradeResultArrayWithKind(
        std::int32_t kind, std::int32_t subKind) const;
    // Base reputation plus the upgrade stages' reputation up to `level`, per footprint tile.
    std::int32_t calculatedReputationForDecoration(const DecorationVO& decoration, std::int32_t level) const;
    void initializeDecorationUpgradeRequirements(
        const std::vector<std::shared_ptr<UpgradeRequirementVO>>& requirements);
    // The rows of that exact dimension ("2x2"), then those of every dimension.
    std::vector<std::shared_ptr<UpgradeRequirementVO>> getUpgradeRequirements(
        std::int32_t kind, std::int32_t subKind, std::int32_t level, std::string_view dimension) const;
    // Gold to finish every running construction now (from the world's buildings; 0 without one).
    std::int32_t getBuildingRemainingConstructionTimeCost() const;
    // The price rule itself: 0 for nothing running, 1 below half a unit, else the rounded units.
    static std::int32_t finishPriceForSeconds(std::int64_t seconds, double secondsPerUnit);

    // Missions and unlocks.
    bool isMissionUnlocked(std::int32_t missionId) const;
    bool isStoryUnlocked(std::int32_t storyId) const;
    // Appends without a duplicate check; a mission (type 2) then posts "SceneUnlocked".
    void addUnlockItem(std::int32_t itemType, std::int32_t itemId);
    // The locked mission with the lowest reputation above the player's, from the mission and
    // player models; nothing changes when the mission model has no chapters.
    void setUserMissions();

    // Mastery.
    void initializeMasteryLevels(const Value& thresholds);
    std::optional<MasteryRow> getMastery(std::int32_t index) const;
    std::optional<MasteryRow> getMasteryFor(std::int32_t score) const;

    // Inventory and time crystals.
    void updateNonplaceableInventory(const std::vector<std::shared_ptr<UserNonPlaceableVO>>& holdings);
    // Stores the holding and posts "timeCrystalCountUpdate" with it (the sender is the holding,
    // the user information a typed object carrying it).
    void updateTimeCrystalCount(const std::shared_ptr<UserNonPlaceableVO>& holding);
    std::shared_ptr<UserNonPlaceableVO> getTimeCrystalMaterial() const;
    const std::optional<std::map<std::string, std::shared_ptr<UserNonPlaceableVO>>>& materialInventory() const
    {
        return m_materialInventory;
    }

    // Rules and ads.
    void setTheGameRules(std::shared_ptr<GameRulesVO> rules) { gameRules = std::move(rules); }
    void initBurstlyParametersArray(const Value& parameters);

    // IGameModelClock
    void setGameStartTime(std::int64_t serverSeconds) override { gameStartTime = serverSeconds; }
    void setGameStartTimeClient(double clientSeconds) override { gameStartTimeClient = clientSeconds; }
    void setM_currentServerTime(std::int64_t serverSeconds) override { m_currentServerTime = serverSeconds; }

    // Upgrade tables (built by initializeDecorationUpgradeRequirements).
    const std::map<std::string, std::string>& dimensionIds() const { return m_dimensionIds; }
    const std::map<std::string, std::vector<std::shared_ptr<UpgradeRequirementVO>>>&
    decorationUpgradeRequirementsDictionary() const
    {
        return m_decorationUpgradeRequirementsDictionary;
    }
    const DecorationList& askableMaterialArray() const { return m_askableMaterialArray; }
    const std::optional<std::map<std::string, std::shared_ptr<UpgradeResultVO>>>& upgradeResults() const
    {
        return m_upgradeResults;
    }

    // Static data, set by the bootstrap load unless noted.
    std::vector<std::shared_ptr<LevelDefinitionVO>> levelDefinitionArray; // required_xp ascending
    Value decorationTextManager; // key -> {"title", "description"}; set by the decoration-text loader
    std::vector<std::shared_ptr<UserUnlockedItemsVO>> unlockedItemsArray;
    std::optional<std::vector<MasteryRow>> MasteryLevels;
    std::shared_ptr<GameRulesVO> gameRules;
    Value burstlyParameters;
    double m_instantFinishTimePerUnit = 0; // construction seconds one gold buys (bootstrap default 1800)
    std::int32_t m_energyCanValue = 0;
    Value hintJamDictionary;
    Value energyCost;
    Value m_timeCrystalCost;
    Value globalLeaderBoard;
    Value reLeaderBoard;
    bool isPayer = false;
    Value share_apps;
    std::optional<std::string> self_app_rating_url;
    Value x_promo_offers; // set only by the cross-promotion call

    // Run-time state.
    std::int64_t m_currentServerTime = 0; // the local copy of the server clock
    std::int64_t gameStartTime = 0;
    double gameStartTimeClient = 0;
    std::shared_ptr<MissionVO> currentMission;
    std::shared_ptr<MissionVO> nextMissionToBeUnlocked;
    std::shared_ptr<Record> abTest;
    std::int32_t loginMask = 0;
    Value socialUserWithKIVData;
    Value contactsUserData;
    Value currentSceneFriendsScore;
    Value sortedArrayOfWonders;
    Value fenceStaticData;
    Value fenceSimData;
    bool isGameResignedActive = false;
    bool firstNewspaperLoad = false;
    bool firstSocialLoad = false;
    bool isSceneCheatEnabled = false;
    bool unlockBuildingsCheat = false;
    bool finishConstructionCheat = false;
    std::optional<std::string> wonderToUnlock;

private:
    std::optional<std::map<std::string, DecorationList>> m_decorationDefinitionDictionary;
    std::optional<std::map<std::string, std::shared_ptr<UpgradeResultVO>>> m_upgradeResults;
    std::map<std::string, std::string> m_dimensionIds;
    std::map<std::string, std::vector<std::shared_ptr<UpgradeRequirementVO>>> m_decorationUpgradeRequirementsDictionary;
    DecorationList m_askableMaterialArray;
    std::map<std::string, std::shared_ptr<DecorationVO>> m_upgradeDMs;
    std::optional<std::map<std::string, std::shared_ptr<UserNonPlaceableVO>>> m_materialInventory;
};

} // namespace tessaly
