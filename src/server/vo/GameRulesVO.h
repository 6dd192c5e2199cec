#pragma once

#include "server/vo/RecordFields.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class IncentiveVO;
class KeyedDecoder;

// The server's rules record: feature switches, limits and timings, plus a few fixed client
// settings. Decoding also applies the built-in defaults, writes two user-defaults entries, and
// decides the social-network switches by language folder and device, whatever the record says.
class GameRulesVO : public Record {
public:
    static constexpr const char* kHoursForceRestartKey = "TSLM_hours_force_restart";
    static constexpr const char* kEnableLoggingForCrashKey = "EnableLoggingForCrash";
    // The simplified-Chinese edition's language folder; every edition check compares with it.
    static constexpr const char* kChineseSimplifiedFolder = "zh_cn/";

    // A record of the defaults alone, without the side effects of decoding.
    GameRulesVO();
    explicit GameRulesVO(const KeyedDecoder& decoder);

    static const RecordFieldTable<GameRulesVO>& fields();

    // The network switches for the language folder and device (applied at the end of decoding).
    void applyClientNetworkRule(const std::string& languageFolder, bool isPadDevice, bool isLowResolutionPhone);

    // Replaces the incentives by these, each under its event name (one without a name is skipped).
    void updateGameRulesWithIncentive(const std::vector<std::shared_ptr<IncentiveVO>>& incentives);
    // 0 for a name that no incentive carries.
    std::int32_t getIcentiveRewardAmountFor(const std::optional<std::string>& eventName) const;
    std::int32_t getIcentiveRewardTypeFor(const std::optional<std::string>& eventName) const;
    std::int32_t getIcentiveLeftFor(const std::optional<std::string>& eventName) const;
    // The sponsor record's "image_url", "url", "type" and "duration"; null changes nothing.
    void updateGameRulesWithSponsorValues(const Value& sponsor);

    std::int32_t maxTutorialStage = 0;
    std::int32_t num_invites_allowed_per_day = 0;
    std::int32_t hr_next_free_invite_reset = 0;
    bool show_xpromo = false;
    bool isAdMobEnabled = false;
    bool isUpgradeBuildingEnabled = false;
    std::int32_t liveTileX = 935, liveTileY = 515; // the invite tile on iPad
    std::int32_t liveTileX_iphone = 1010, liveTileY_iphone = 430;
    std::optional<std::string> instantFinishPopupMode;
    bool isLiveTileEnable = false;
    bool allowFacebookTile = false;
    bool allowSocialUserTile = false;
    bool allowContactsTile = false;
    bool allowGamePromoTile = false;
    std::int32_t refreshTimeForTile = 0;
    std::int32_t minLevelReqLiveTile = 0;
    std::optional<std::string> likeString = std::string("Likes");
    bool isGardenLikeEnable = false;
    bool isContactsEnable = false;
    bool isFacebookEnable = false;
    bool isSinaEnable = false;
    std::int32_t xmlVersion = 0;
    bool isOpenFientEnable = false;
    bool isGamecenterEnable = false;
    bool isFreeInviteEnable = false;
    bool showInviteById = false;
    bool requestOfflineAccessInFacebook = true;
    bool requestPublishStreamAccessInFacebook = true;
    bool useWallPostsForFacebookInvites = true;
    bool useRequestsForFacebookInvites = true;
    std::optional<std::string> FBAlbumName = std::string("Tessaly album");
    bool isFBLevelPhotoUploadAllowed = false;
    bool isFacebookIconAllowed = false;
    bool isOpenFeintIconAllowed = false;
    bool isGameCenterIconAllowed = false;
    std::int32_t interstitialAdLevelLimit = 0;
    // Invite incentives by event name; none until the bootstrap load adds them.
    std::optional<std::map<std::string, std::shared_ptr<IncentiveVO>>> inviteVODict;
    std::vector<std::string> socialPriority { "fbm", "openfeint", "gamecenter" };
    std::int32_t hoursForceRestart = 72;
    std::int32_t appRatingUnlockLevel = 5;
    std::int32_t appRatingUnlockDays = 3;
    std::int32_t appRatingUnlockLaunches = 5;
    std::int32_t energyAutoRegainTime = 0; // seconds per regenerated energy point
    bool m_featured_chapters_enabled = false;
    std::int32_t m_minLevelFeaturedChapter = 0;
    bool m_TC_chapters_enabled = false;
    std::int32_t m_minLevelTCChapter = 0;
    std::int32_t showItemPicCount = 0;
    double showItemPicAnimationDuration = 0; // whole seconds
    double showItemPicTime = 0;
    double showItemPicCooldownTime = 0;

    // Set after decoding: the sponsor screen.
    std::optional<std::string> sponsor_img, sponsor_url;
    std::int32_t sponsor_type = 0, sponsor_duration = 0;

    // Set by the text store when its files have loaded.
    std::optional<std::string> emailSubject, emailContent, appstoreLinkUrl, appstoreShortLinkUrl;
    std::optional<std::string> restartMessage;
    std::optional<std::string> openfeintProductKey, openfeintSecret, genericFacebookWallpostImageURL;
    std::optional<std::string> linkBodyFBDailybonusViral, linkBodyFBLevelUpViral, linkBodyFBFinalScoreViral;
    std::optional<std::string> linkBodyFBFinalScoreBlitzViral, linkBodyFBWonderCompleteViral;
    std::optional<std::string> linkBodyFBQuestCompleteViral, linkBodyInviteViral, linkBodyFBLoginViral;
    std::optional<std::string> linkTitleFBDailybonusViral, linkTitleFBLevelUpViral, linkTitleFBFinalScoreViral;
    std::optional<std::string> linkTitleFBFinalScoreBlitzViral, linkTitleFBWonderCompleteViral;
    std::optional<std::string> linkTitleFBQuestCompleteViral, linkTitleInviteViral, linkTitleFBLoginViral;
    std::optional<std::string> linkTitleFacebook;

private:
    std::shared_ptr<IncentiveVO> incentive(const std::optional<std::string>& eventName) const;
};

} // namespace tessaly
