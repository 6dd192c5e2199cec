// The server keys of every record, pinned: each table below is written from the server's record
// descriptions, independently of the records' own field tables, so a wrong key, a wrong read kind,
// a missing or extra field, or fields out of the server's decoding order fail here.

#include "server/vo/BaseUserVO.h"
#include "server/vo/BootstrapVO.h"
#include "server/vo/CrystalStoryVO.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/FeaturedStoryVO.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/IncentiveVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/MuseumDecorationVO.h"
#include "server/vo/SceneVO.h"
#include "server/vo/ScoreVO.h"
#include "server/vo/SecondaryNetworkMappingVO.h"
#include "server/vo/ShopVO.h"
#include "server/vo/SimpleUserVO.h"
#include "server/vo/StoriesVO.h"
#include "server/vo/StoryVO.h"
#include "server/vo/UpgradeRequirementVO.h"
#include "server/vo/UpgradeResultVO.h"
#include "server/vo/UserEntity.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "server/vo/UserUnlockedItemsVO.h"
#include "server/vo/UserVO.h"
#include "src/server/models/ModelTestSupport.h"
#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

// One server key: how the record reads it, and the default a missing key gives where it has one.
struct Key {
    const char* key;
    ReadKind kind;
    std::int32_t fallback = 0;
};
using Keys = std::vector<Key>;

// How the descriptions' wording maps to read kinds:
//   text field read as an object ........ Text       array or record ............. Object
//   integer (numbers only) .............. Integer    integer value of the object .. ObjectInteger
//   integer kept as its decimal text .... IntegerText
//   text converted, -1 for null/empty ... ConvertedInteger
//   boolean ............................. Bool       flag, YES when missing ....... BoolOrYes
constexpr ReadKind T = ReadKind::Text;
constexpr ReadKind O = ReadKind::Object;
constexpr ReadKind I = ReadKind::Integer;
constexpr ReadKind OI = ReadKind::ObjectInteger;
constexpr ReadKind CI = ReadKind::ConvertedInteger;
constexpr ReadKind B = ReadKind::Bool;

Keys texts(std::initializer_list<const char*> keys)
{
    Keys out;
    for (const char* key : keys)
        out.push_back({ key, T });
    return out;
}

Keys operator+(Keys a, const Keys& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class R> Keys serverKeys();

// Building definitions: every field an object kept as text, but for the listed exceptions.
template <> Keys serverKeys<DecorationVO>()
{
    return texts({ "did", "name", "kind", "source_info", "art_extension" })
        + Keys { { "resource_path", ReadKind::ArtAddress } } + texts({ "is_upgradable", "image_path" })
        + Keys { { "width", OI } }
    + texts({ "length", "unlock_level", "available_in_shop", "is_gift", "xp", "ingame_cash_cost", "real_cash_cost",
        "unlock_cost", "sn_cash_cost_avail", "animated", "hint_z_pos", "display_mode", "construction_mode",
        "can_be_solo", "can_rotate", "default_frame_label", "max_stages", "requires", "reputation", "energy_cap",
        "is_new", "build_time", "instant_finish_cash" })
        + Keys { { "neighbor_req", ReadKind::IntegerText }, { "display_order", O }, { "wonder_stages", O } }
    + texts(
        { "subkind", "en_US", "es_LA", "fr_FR", "de_DE", "ru_RU", "nl_NL", "pl_PL", "title", "desc", "disposition" })
        + Keys { { "is_crystal_building", B } };
}

// A placed building: texts and the array are sent back as they came, so they stay as sent.
template <> Keys serverKeys<MuseumDecorationVO>()
{
    return { { "mdid", I }, { "created_time", OI }, { "did", O }, { "loc_x", OI }, { "loc_y", OI }, { "in_use", I },
        { "b_rotation", OI }, { "cur_stage", OI }, { "time_to_upgrade", I }, { "source_id", O }, { "source_kind", O },
        { "wonder_helps", O }, { "uid", O }, { "upgrade_stage", OI } };
}

// Declared as numbers, "level" and "reward_real_cash" keep what was sent.
template <> Keys serverKeys<LevelDefinitionVO>()
{
    return { { "level", O }, { "required_xp", T }, { "reward_real_cash", O }, { "reward_ingame_cash", T },
        { "max_energy", T } };
}

template <> Keys serverKeys<UserUnlockedItemsVO>()
{
    return { { "item_type", ReadKind::UnlockInteger }, { "item_id", ReadKind::UnlockInteger } };
}

template <> Keys serverKeys<StoryVO>()
{
    return Keys { { "stid", OI }, { "unlock_level", OI }, { "disposition", OI }, { "highlighted_mission", T },
        { "display_order", OI }, { "missions", O } }
    + texts({ "_title", "_desc", "preview_image_path", "_marker", "name", "kind" });
}

template <> Keys serverKeys<MissionVO>()
{
    return texts({ "_title", "_desc", "_marker", "name", "mid", "parent_stid" }) + Keys { { "count", OI } }
    + texts({ "created_at", "updated_at", "completed_at", "highlighted_scene", "disposition", "percent_completed",
        "energy_cost", "unlock_cost", "reward_xp", "sort_order", "reward_base_score", "hidden_items_limit" })
        + Keys { { "reputation", ReadKind::MissionReputation } } + texts({ "days_left", "num_hints_used" })
        + Keys { { "total_score", OI }, { "scene", O } } + texts({ "bgmusic", "reward_decoration_id" })
        + Keys { { "num_quest_req", I }, { "crystal_cost", I } };
}

template <> Keys serverKeys<SceneVO>()
{
    return { { "sid", T }, { "name", T }, { "kind", T }, { "background_path", ReadKind::ArchivePath },
        { "energy", T } };
}

template <> Keys serverKeys<CrystalStoryVO>()
{
    return { { "stid", CI }, { "start_date", CI }, { "end_date", CI }, { "reward_type", CI }, { "reward_id", I },
        { "priority", I }, { "crystal_req", I } };
}

template <> Keys serverKeys<FeaturedStoryVO>()
{
    return { { "stid", CI }, { "start_date", CI }, { "end_date", CI }, { "reward_type", CI }, { "reward_id", CI },
        { "priority", CI } };
}

template <> Keys serverKeys<StoriesVO>()
{
    return { { "stories", O }, { "featured_stories", O }, { "crystal_stories", O } };
}

template <> Keys serverKeys<BaseUserVO>()
{
    return texts({ "uid", "sn_id", "sn_type", "play_id", "garden_name" })
        + Keys { { "profile_pic_id", I }, { "garden_liking_score", OI }, { "xp", ReadKind::IntegerText },
              { "secondary_networks", O } };
}

// Its own keys, after the base record's.
template <> Keys serverKeys<SimpleUserVO>()
{
    return texts({ "energy", "max_energy", "energy_cans", "ingame_cash", "real_cash", "flash", "photo", "thermometer",
               "goggles" })
        + Keys { { "sn_credit_balance", I } };
}

// Its own keys, after the base record's; "scene_scores" is merged into the player model's scores
// and decoded beside the table, only when sent.
template <> Keys serverKeys<UserVO>()
{
    return texts({ "energy", "max_energy", "energy_cans", "flash", "thermometer", "goggles", "ingame_cash", "real_cash",
               "tutorial_stage", "reputation", "max_reputation", "come_back_count", "time_elapsed_for_energy_regen",
               "last_login_date", "daily_bonus_timestamp" })
        + Keys { { "ab_test_vals", O } };
}

template <> Keys serverKeys<UserEntity>()
{
    return texts({ "uid", "first_name", "last_name", "email", "locale" })
        + Keys { { "xp", CI }, { "energy", CI }, { "max_energy", CI }, { "energy_cans", CI }, { "flash", CI },
              { "photo", CI }, { "thermometer", CI }, { "goggles", CI }, { "ingame_cash", CI }, { "real_cash", CI },
              { "disposition", CI }, { "create_date", CI }, { "last_login_date", CI }, { "last_energy_regen_date", CI },
              { "interactive_tutorials", CI }, { "reputation", CI }, { "max_reputation", CI },
              { "come_back_count", CI }, { "daily_bonus_timestamp", CI }, { "status", CI }, { "tutorial_stage", CI } };
}

// Integers of a shop reply: a key the reply leaves out stays apart from 0, so the player's totals
// are not zeroed by a reply that does not carry them.
template <> Keys serverKeys<ShopVO>()
{
    constexpr ReadKind S = ReadKind::SentInteger;
    return { { "xp", S }, { "ingame_cash", S }, { "real_cash", S }, { "max_energy", S }, { "energy", S },
        { "reputation", S }, { "thermometer", S }, { "goggles", S }, { "flash", S }, { "unlocked_items", O } };
}

// Decoded parts of the bootstrap record; "instant_finish_time_per_unit", "cross_promotions" and
// "self_app_rating_url" are set only when sent, beside the table.
template <> Keys serverKeys<BootstrapVO>()
{
    return { { "levels", O }, { "museum_decorations", O }, { "decoration_definitions", O }, { "user_inventory", O },
        { "energy_can_value", ReadKind::IntegerOrDefault, 0 }, { "user", O }, { "masteryLevelInfo", O },
        { "unlocked_items", O }, { "saved_mission", O }, { "game_rules", O }, { "hint_jam_costs", O },
        { "energy_costs", O }, { "global_like_gardens_leaderboard", O }, { "recommended_gardens_leaderboard", O },
        { "incentives", O }, { "sponsor_screen", O }, { "nonplaceables_inventory", O }, { "upgrade_results", O },
        { "burstly_info", O }, { "isPayer", B }, { "crystal_costs", O } };
}

template <> Keys serverKeys<GameRulesVO>()
{
    constexpr ReadKind Y = ReadKind::BoolOrYes;
    constexpr ReadKind D = ReadKind::IntegerOrDefault;
    constexpr ReadKind Sec = ReadKind::IntegerSeconds;
    return { { "max_tutorial_stage", I }, { "num_invites_allowed_per_day", I }, { "live_tile_display_timing", I },
        { "show_xpromo", ReadKind::IntegerLowByte }, { "admob_enabled", B }, { "upgrade_buildings_feature_enabled", B },
        { "instant_finish_popup_mode", T }, { "crash_framework_enabled", B }, { "live_tile_display_timing", I },
        { "min_level_for_live_tile", I }, { "garden_like_enabled", B }, { "xml_version", I }, { "show_free_invite", B },
        { "show_invite_by_id", B }, { "request_offline_access_in_facebook", Y },
        { "request_publish_stream_access_in_facebook", Y }, { "use_wallposts_for_facebook_invites", Y },
        { "use_requests_for_facebook_invites", Y }, { "FB_level_photo_upload_allowed", B }, { "FB_icon_allowed", B },
        { "OpenFeint_icon_allowed", B }, { "GameCenter_icon_allowed", B }, { "interstitial_ad_level_limit", I },
        { "hours_force_restart", D, 72 }, { "rating_unlock_level", D, 5 }, { "rating_unlock_days", D, 3 },
        { "rating_unlock_launches", D, 5 }, { "energy_auto_regen_interval", I }, { "featured_chapters_enabled", B },
        { "min_level_for_featured_chapters", I }, { "time_crystal_enabled", B }, { "min_level_for_time_crystal", I },
        { "show_item_pic_count", I }, { "show_item_pic_animation_duration", Sec }, { "show_item_pic_time", Sec },
        { "show_item_pic_cooldown_time", Sec } };
}

template <> Keys serverKeys<SecondaryNetworkMappingVO>()
{
    return texts({ "sn_id", "sn_type" });
}

// Invite incentives: the counts are numbers, taken from texts as well.
template <> Keys serverKeys<IncentiveVO>()
{
    return { { "event_name", T }, { "reward_type", OI }, { "reward_amount", OI }, { "remaining_limit", OI } };
}

// Upgrade rows and holdings keep every field as the text the server sent.
template <> Keys serverKeys<UpgradeRequirementVO>()
{
    return texts({ "urid", "kind", "subkind", "level", "size", "material", "is_silver", "count", "gold" });
}

template <> Keys serverKeys<UpgradeResultVO>()
{
    return texts({ "ursid", "kind", "subkind", "level", "xp", "reputation" });
}

template <> Keys serverKeys<UserNonPlaceableVO>()
{
    return texts({ "uid", "did", "kind", "count" });
}

template <> Keys serverKeys<ScoreVO>()
{
    return { { "totalScore", CI }, { "score", CI }, { "mid", T } };
}

template <class R> class RecordKeys : public ModelFixture {
};

using AllRecords = ::testing::Types<DecorationVO, MuseumDecorationVO, LevelDefinitionVO, UserUnlockedItemsVO, StoryVO,
    MissionVO, SceneVO, CrystalStoryVO, FeaturedStoryVO, StoriesVO, BaseUserVO, SimpleUserVO, UserVO, UserEntity,
    ShopVO, BootstrapVO, GameRulesVO, SecondaryNetworkMappingVO, IncentiveVO, UpgradeRequirementVO, UpgradeResultVO,
    UserNonPlaceableVO, ScoreVO>;
TYPED_TEST_SUITE(RecordKeys, AllRecords);

TYPED_TEST(RecordKeys, FieldTableReadsTheServerKeysInOrder)
{
    const Keys pinned = serverKeys<TypeParam>();
    const auto& table = TypeParam::fields();
    const std::size_t rows = std::max(pinned.size(), table.size());
    for (std::size_t i = 0; i < rows; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_LT(i, table.size()) << "the record lacks \"" << pinned[i].key << "\"";
        ASSERT_LT(i, pinned.size()) << "the record reads \"" << table[i].key << "\", which the server does not send";
        EXPECT_STREQ(table[i].key, pinned[i].key);
        EXPECT_EQ(readKindName(table[i].kind), std::string(readKindName(pinned[i].kind))) << pinned[i].key;
        EXPECT_EQ(table[i].fallback, pinned[i].fallback) << pinned[i].key;
    }
}

// The console line of a user record names the class that was decoded, not its base.
TEST(UserRecordLine, NamesTheRecordsOwnClass)
{
    const Value sent = Value::dictionary({ { "uid", "u7" }, { "xp", 12 } });
    struct Case {
        const char* prefix;
        std::function<std::string()> decode;
    };
    const Case cases[] = {
        { "BaseUserVO, uid=u7", [&] { return BaseUserVO(KeyedDecoder(sent)).describe(); } },
        { "SimpleUserVO, uid=u7", [&] { return SimpleUserVO(KeyedDecoder(sent)).describe(); } },
        { "UserVO, uid=u7", [&] { return UserVO(KeyedDecoder(sent)).describe(); } },
    };
    for (const Case& c : cases) {
        ConsoleCapture console;
        EXPECT_EQ(c.decode().rfind(c.prefix, 0), 0u) << c.prefix;
        EXPECT_TRUE(console.contains(std::string(c.prefix) + ", sn_id=(null)")) << c.prefix;
    }
}

} // namespace
} // namespace tessaly::test
