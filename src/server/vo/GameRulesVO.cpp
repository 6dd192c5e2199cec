/*
 * Turns the server's rules into switches, limits and timings, and later takes in incentives and
 * sponsor data. The decoding constructor fills the fields from the table, saves two settings to
 * the user defaults and then sets the network switches from language folder and device. The
 * incentives and the sponsor screen arrive through separate update calls; until the first of
 * these, incentive lookups give 0.
 */
#include "server/vo/GameRulesVO.h"

#include "amf/KeyedDecoder.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/vo/IncentiveVO.h"

namespace tessaly {

// The fallbacks in the IntegerOrDefault rows (72, 5, 3 and 5) repeat the member initializers in
// the header. Change both together, or a default-constructed record and a decoded one will
// disagree.
const RecordFieldTable<GameRulesVO>& GameRulesVO::fields()
{
    using G = GameRulesVO;
    using K = ReadKind;
    // Some keys are odd ("crash_framework_enabled" for the contacts tile, one timing for two
    // fields); they are what the server sends.
    static const RecordFieldTable<G> table = {
        recordField<G>("max_tutorial_stage", &G::maxTutorialStage, K::Integer),
        recordField<G>("num_invites_allowed_per_day", &G::num_invites_allowed_per_day, K::Integer),
        recordField<G>("live_tile_display_timing", &G::hr_next_free_invite_reset, K::Integer),
        recordField<G>("show_xpromo", &G::show_xpromo, K::IntegerLowByte),
        recordField<G>("admob_enabled", &G::isAdMobEnabled, K::Bool),
        recordField<G>("upgrade_buildings_feature_enabled", &G::isUpgradeBuildingEnabled, K::Bool),
        recordField<G>("instant_finish_popup_mode", &G::instantFinishPopupMode, K::Text),
        recordField<G>("crash_framework_enabled", &G::allowContactsTile, K::Bool),
        recordField<G>("live_tile_display_timing", &G::refreshTimeForTile, K::Integer),
        recordField<G>("min_level_for_live_tile", &G::minLevelReqLiveTile, K::Integer),
        recordField<G>("garden_like_enabled", &G::isGardenLikeEnable, K::Bool),
        recordField<G>("xml_version", &G::xmlVersion, K::Integer),
        recordField<G>("show_free_invite", &G::isFreeInviteEnable, K::Bool),
        recordField<G>("show_invite_by_id", &G::showInviteById, K::Bool),
        recordField<G>("request_offline_access_in_facebook", &G::requestOfflineAccessInFacebook, K::BoolOrYes),
        recordField<G>(
            "request_publish_stream_access_in_facebook", &G::requestPublishStreamAccessInFacebook, K::BoolOrYes),
        recordField<G>("use_wallposts_for_facebook_invites", &G::useWallPostsForFacebookInvites, K::BoolOrYes),
        recordField<G>("use_requests_for_facebook_invites", &G::useRequestsForFacebookInvites, K::BoolOrYes),
        recordField<G>("FB_level_photo_upload_allowed", &G::isFBLevelPhotoUploadAllowed, K::Bool),
        recordField<G>("FB_icon_allowed", &G::isFacebookIconAllowed, K::Bool),
        recordField<G>("OpenFeint_icon_allowed", &G::isOpenFeintIconAllowed, K::Bool),
        recordField<G>("GameCenter_icon_allowed", &G::isGameCenterIconAllowed, K::Bool),
        recordField<G>("interstitial_ad_level_limit", &G::interstitialAdLevelLimit, K::Integer),
        recordField<G>("hours_force_restart", &G::hoursForceRestart, K::IntegerOrDefault, 72),
        recordField<G>("rating_unlock_level", &G::appRatingUnlockLevel, K::IntegerOrDefault, 5),
        recordField<G>("rating_unlock_days", &G::appRatingUnlockDays, K::IntegerOrDefault, 3),
        recordField<G>("rating_unlock_launches", &G::appRatingUnlockLaunches, K::IntegerOrDefault, 5),
        recordField<G>("energy_auto_regen_interval", &G::energyAutoRegainTime, K::Integer),
        recordField<G>("featured_chapters_enabled", &G::m_featured_chapters_enabled, K::Bool),
        recordField<G>("min_level_for_featured_chapters", &G::m_minLevelFeaturedChapter, K::Integer),
        recordField<G>("time_crystal_enabled", &G::m_TC_chapters_enabled, K::Bool),
        recordField<G>("min_level_for_time_crystal", &G::m_minLevelTCChapter, K::Integer),
        recordField<G>("show_item_pic_count", &G::showItemPicCount, K::Integer),
        recordField<G>("show_item_pic_animation_duration", &G::showItemPicAnimationDuration, K::IntegerSeconds),
        recordField<G>("show_item_pic_time", &G::showItemPicTime, K::IntegerSeconds),
        recordField<G>("show_item_pic_cooldown_time", &G::showItemPicCooldownTime, K::IntegerSeconds),
    };
    return table;
}

GameRulesVO::GameRulesVO() = default;

// Constructing from a decoder changes stored user defaults, so it is more than parsing; use the
// default constructor where only a plain record is wanted.
GameRulesVO::GameRulesVO(const KeyedDecoder& decoder)
{
    TRACE_SCOPE(kTraceInfo, "self={}", fmt::ptr(this));
    decodeFields(*this, decoder, fields());

    auto defaults = UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kHoursForceRestartKey);
    // Runs after decodeFields, so the stored number is the decoded one, or 72 when the server
    // sends none.
    defaults->setInteger(hoursForceRestart, kHoursForceRestartKey);
    // This flag has no member in the record and lives only in the user defaults. When it is off
    // the entry is removed, so a true from an earlier load does not linger.
    if (decoder.decodeBool("enable_logging_for_crash"))
        defaults->setBool(true, kEnableLoggingForCrashKey);
    else
        defaults->removeObjectForKey(kEnableLoggingForCrashKey);
    // A failed save is only logged; decoding goes on and the record stays usable.
    if (Status saved = defaults->synchronize(); !saved)
        TRACE(kTraceErr, "user defaults not saved: {}", saved.error());

    applyClientNetworkRule(
        ProgramSettings::languageFolder(), ProgramSettings::isPadDevice(), ProgramSettings::isLowResolutionPhone());
}

// Depends on its arguments alone and assigns each switch it governs, so it can be called again
// with other values. allowContactsTile is not among them and keeps what the server sent.
void GameRulesVO::applyClientNetworkRule(const std::string& languageFolder, bool isPadDevice, bool isLowResolutionPhone)
{
    // The comparison is exact, trailing slash included: "zh_cn" without it counts as another
    // edition.
    const bool simplified = languageFolder == kChineseSimplifiedFolder;
    isFacebookEnable = !simplified;
    isSinaEnable = simplified;
    isGamecenterEnable = false;
    isOpenFientEnable = false;
    isContactsEnable = false;
    isLiveTileEnable = !simplified;
    allowFacebookTile = !simplified;
    allowSocialUserTile = !simplified;
    allowGamePromoTile = !simplified;

    // Together with the edition test this leaves the live tile on only for a pad outside the
    // simplified-Chinese edition.
    if (!isPadDevice)
        isLiveTileEnable = false;
    // Must come after the edition rules, since it overrides them. With "zh_cn/" on such a phone
    // isSinaEnable stays true; with another folder isFacebookEnable goes from true to false, while
    // the three tile switches stay on.
    if (isLowResolutionPhone) {
        isContactsEnable = false;
        isFacebookEnable = false;
        isOpenFientEnable = false;
        isGamecenterEnable = false;
    }
}

void GameRulesVO::updateGameRulesWithIncentive(const std::vector<std::shared_ptr<IncentiveVO>>& incentives)
{
    TRACE_SCOPE(kTraceInfo, "count={}", incentives.size());
    if (!inviteVODict)
        inviteVODict.emplace();
    // Clearing leaves the map present, so an empty list results in no incentives rather than in
    // the old ones staying.
    inviteVODict->clear();
    for (const auto& entry : incentives) {
        // Null entries are dropped here, which lets the lookups treat a null pointer as "not
        // found".
        if (!entry)
            continue;
        // The event name is the map key, so an entry without one could not be looked up. If two
        // entries share a name, the later one replaces the earlier.
        if (!entry->event_name) {
            TRACE(kTraceErr, "incentive without event_name skipped");
            continue;
        }
        (*inviteVODict)[*entry->event_name] = entry;
        TRACE(kTraceInfo, "updateGameRulesWithIncentive for:{}  type:{}  count:{}", *entry->event_name,
            entry->reward_type, entry->reward_amount);
    }
}

// Gives null in three cases: no name, no map yet, or a name that is not in it. The three getters
// below turn each of these into 0.
std::shared_ptr<IncentiveVO> GameRulesVO::incentive(const std::optional<std::string>& eventName) const
{
    if (!eventName || !inviteVODict)
        return nullptr;
    auto it = inviteVODict->find(*eventName);
    return it == inviteVODict->end() ? nullptr : it->second;
}

std::int32_t GameRulesVO::getIcentiveRewardAmountFor(const std::optional<std::string>& eventName) const
{
    auto entry = incentive(eventName);
    // A 0 can also be the amount of an incentive that exists, so it does not prove that the name
    // is unknown.
    return entry ? entry->reward_amount : 0;
}

std::int32_t GameRulesVO::getIcentiveRewardTypeFor(const std::optional<std::string>& eventName) const
{
    auto entry = incentive(eventName);
    return entry ? entry->reward_type : 0;
}

std::int32_t GameRulesVO::getIcentiveLeftFor(const std::optional<std::string>& eventName) const
{
    auto entry = incentive(eventName);
    return entry ? entry->remaining_invites : 0;
}

void GameRulesVO::updateGameRulesWithSponsorValues(const Value& sponsor)
{
    // A value without keys leaves the previous sponsor data untouched.
    if (!sponsor.isKeyed())
        return;
    KeyedDecoder decoder(sponsor);
    // From here all four fields are assigned, so a new record replaces the old one as a whole and
    // nothing of the earlier sponsor is mixed in.
    sponsor_img = decoder.decodeString("image_url"); // a null value leaves it nil
    sponsor_url = decoder.decodeString("url");
    sponsor_type = intValueOf(sponsor["type"]);
    sponsor_duration = intValueOf(sponsor["duration"]);
}

} // namespace tessaly
