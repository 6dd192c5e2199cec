#pragma once

#include "foundation/Value.h"
#include "server/modelInterface/IModel.h"
#include "server/modelInterface/IPlayerReputation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class LevelDefinitionVO;
class MuseumDecorationVO;
class ScoreVO;
class ShopVO;
class SimpleUserVO;
class UserVO;

// The player's state on the client: experience and level, energy, the two currencies (silver is
// ingameCash, gold realCash), reputation, hint tools, identity, tutorial stage, daily-bonus data,
// best scores, and the buildings placed and stored. Filled by the bootstrap, refreshed by
// "user.getVO" and updated by replies through the setters.
//
// Changes of xp, energy, maxEnergy, ingameCash, realCash, reputation, goggles, flash,
// thermometer, gardenName and playID are marked, so that inside beginEdit ... update the
// subscribers of each subset hear one notification. setXp, setEnergy and setIngameCash read -1
// as "unchanged". Record intake never zeroes a value the record did not carry: a counter missing
// from a record leaves the model's value alone, except that xp and maxEnergy still at their
// initial -1 become 0. Main thread only.
class UserModel : public IModel, public IPlayerReputation {
public:
    static constexpr const char* kClassName = "UserModel";
    static constexpr const char* kLevelUpPopup = "LevelUpPopup";
    static constexpr const char* kUnlockHintPopup = "UnlockHintPopup";
    // Energy at or below this, reached by a drop, is reported to the partner feed.
    static constexpr std::int32_t kLowEnergyReport = 9;

    using DecorationList = std::vector<std::shared_ptr<MuseumDecorationVO>>;
    using Inventory = std::map<std::string, DecorationList>; // by the definition's kind

    UserModel();
    ~UserModel() override;

    // The model the registry holds, or none (traced) when it has no UserModel.
    static std::shared_ptr<UserModel> shared();

    // Observable setters. A level-up in setXp queues the level-up popup outside the tutorial and
    // makes the new level's "max_energy" the maximum and the energy (the server's rule too).
    void setXp(std::int32_t xp);
    void setEnergy(std::int32_t energy);
    // The regeneration clock's write: no -1 rule and no mark.
    void updateEnergyWithoutNotification(std::int32_t energy);
    void setIngameCash(std::int32_t cash);
    void setRealCash(std::int32_t cash);
    void setMaxEnergy(std::int32_t maxEnergy);
    void setGoggles(std::int32_t count);
    void setFlash(std::int32_t count);
    void setThermometer(std::int32_t count);
    // Keeps the old value as lastReputation and raises maxReputation when exceeded.
    void setReputation(std::int32_t reputation);
    // Also asks the garden's top bar to redraw.
    void setTheGardenName(std::optional<std::string> name);
    void setPlayID(std::optional<std::string> playID);
    void setProfile_pic_id(std::int32_t id) { profile_pic_id_ = id; }

    // Record intake, each in one edit with one round of notifications.
    void setUserVO(const std::shared_ptr<UserVO>& record);
    // Why a player record's figures cannot be the player's: the first one sent that is no whole
    // figure within its range (energy 1,000,000, a purse below 0). None when all can be taken.
    // setUserVO leaves such a figure as it was; a first load has nothing to leave, so it fails.
    static std::optional<std::string> refusedFigures(const UserVO& record);
    void setSimpleUserVO(const SimpleUserVO& record);
    void updateUserModelWithShopVO(const ShopVO& shop);
    // A reply's quest progress: "xp", "energy" and "ingame_cash", each -1 (unchanged) when null,
    // empty or missing.
    void updateUserData(const Value& progress);

    // Placed buildings and inventory. Entries whose did has no definition are left out.
    void setMuseumDecorationsArray(const DecorationList& placed);
    void setUserInventory(const DecorationList& stored);
    void setSavedMission(Value mission) { savedMission_ = std::move(mission); }
    void addToUserMuseumDecorationList(const std::shared_ptr<MuseumDecorationVO>& building);
    void removeFromUserMuseumDecorationList(const std::shared_ptr<MuseumDecorationVO>& building);
    DecorationList getMuseumDecorationWithDid(std::string_view did) const;
    bool moveToInventoryWithMuseum(const std::shared_ptr<MuseumDecorationVO>& building);
    bool moveToInventoryWithMdid(std::int32_t mdid);
    // Every stored building, of any kind, whose did has the integer value of `did`.
    DecorationList getInventoryDataWithDid(const Value& did) const;
    bool removeInventoryDataWithDid(const Value& did, std::int32_t mdid);
    // All stored buildings, kinds in key order; none when nothing is stored.
    std::optional<DecorationList> getAllInventoryData() const;
    // Stored buildings under "<did>_<cur_stage>", each group in inventory order.
    std::map<std::string, DecorationList> getAllInventoryDataGrouped() const;

    // A gold price scaled by the player's price multiplier (1 without one); at least 1 unless 0.
    std::int32_t getScaledRealCash(std::int32_t gold) const;

    // IPlayerReputation
    std::int32_t reputation() const override { return reputation_; }

    std::int32_t xp() const { return xp_; }
    std::int32_t level() const { return level_; }
    const std::shared_ptr<LevelDefinitionVO>& currentLevelDefinition() const { return currentLevelDefinition_; }
    std::int32_t energy() const { return energy_; }
    std::int32_t maxEnergy() const { return maxEnergy_; }
    std::int32_t energyElapsedTime() const { return energyElapsedTime_; }
    std::int32_t energyCans() const { return energyCans_; }
    std::int32_t ingameCash() const { return ingameCash_; }
    std::int32_t realCash() const { return realCash_; }
    std::int32_t lastReputation() const { return lastReputation_; }
    std::int32_t maxReputation() const { return maxReputation_; }
    std::int32_t goggles() const { return goggles_; }
    std::int32_t flash() const { return flash_; }
    std::int32_t thermometer() const { return thermometer_; }
    std::int32_t tutorialStage() const { return tutorialStage_; }
    std::int32_t dailyBonusStamp() const { return dailyBonusStamp_; }
    std::int32_t comeBackCount() const { return comeBackCount_; }
    std::int32_t lastLoginDate() const { return lastLoginDate_; }
    const std::optional<std::string>& userId() const { return userId_; }
    const std::optional<std::string>& sn_id() const { return sn_id_; }
    const std::optional<std::string>& sn_type() const { return sn_type_; }
    const std::optional<std::string>& playID() const { return playID_; }
    const std::optional<std::string>& gardenName() const { return gardenName_; }
    std::int32_t profile_pic_id() const { return profile_pic_id_; }
    std::int32_t garden_liking_score() const { return garden_liking_score_; }
    const std::optional<std::string>& firstName() const { return firstName_; }
    const std::optional<std::string>& lastName() const { return lastName_; }
    const std::optional<DecorationList>& museumDecorations() const { return museumDecorations_; }
    const std::optional<Inventory>& userInventoryDictionary() const { return userInventoryDictionary_; }
    const std::optional<std::map<std::string, std::shared_ptr<ScoreVO>>>& sceneScores() const { return sceneScores_; }
    const Value& prices() const { return prices_; }
    const Value& savedMission() const { return savedMission_; }
    const std::shared_ptr<UserVO>& userVO() const { return userVO_; }

    // Plain stores, never announced.
    void setEnergyElapsedTime(std::int32_t seconds) { energyElapsedTime_ = seconds; }
    void setEnergyCans(std::int32_t cans) { energyCans_ = cans; }
    void setMaxReputation(std::int32_t reputation) { maxReputation_ = reputation; }
    void setTutorialStage(std::int32_t stage) { tutorialStage_ = stage; }
    void setDailyBonusStamp(std::int32_t seconds) { dailyBonusStamp_ = seconds; }
    void setComeBackCount(std::int32_t count) { comeBackCount_ = count; }
    void setLastLoginDate(std::int32_t seconds) { lastLoginDate_ = seconds; }
    void setUserId(std::optional<std::string> id) { userId_ = std::move(id); }
    void setPrices(Value prices) { prices_ = std::move(prices); }
    // Stores a best score under its mid (the result panel's own row); nothing without a mid.
    void storeSceneScore(const std::shared_ptr<ScoreVO>& score);
    DecorationList neighborMuseumDecorations; // the visited neighbour's garden (social features)

private:
    void levelUp(const std::shared_ptr<LevelDefinitionVO>& row);
    void updateSceneScores(const Value& scores);

    std::int32_t xp_ = -1;
    std::int32_t level_ = 0;
    std::shared_ptr<LevelDefinitionVO> currentLevelDefinition_;
    std::int32_t energy_ = 0;
    std::int32_t maxEnergy_ = -1;
    std::int32_t energyElapsedTime_ = 0;
    std::int32_t energyCans_ = 0;
    std::int32_t ingameCash_ = 0;
    std::int32_t realCash_ = 0;
    std::int32_t reputation_ = 0;
    std::int32_t lastReputation_ = 0;
    std::int32_t maxReputation_ = 0;
    std::int32_t goggles_ = 0;
    std::int32_t flash_ = 0;
    std::int32_t thermometer_ = 0;
    std::int32_t tutorialStage_ = 0;
    std::int32_t dailyBonusStamp_ = 0;
    std::int32_t comeBackCount_ = 0;
    std::int32_t lastLoginDate_ = 0;
    std::optional<std::string> userId_, sn_id_, sn_type_, playID_, gardenName_;
    std::int32_t profile_pic_id_ = 1;
    std::int32_t garden_liking_score_ = 0;
    std::optional<std::string> firstName_, lastName_;
    std::optional<DecorationList> museumDecorations_;
    std::optional<Inventory> userInventoryDictionary_;
    std::optional<std::map<std::string, std::shared_ptr<ScoreVO>>> sceneScores_;
    Value prices_;
    Value savedMission_;
    std::shared_ptr<UserVO> userVO_;
};

} // namespace tessaly
