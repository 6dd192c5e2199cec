/*
 * Checks how GameRulesVO turns a server record into game settings. Decoding fills in defaults for
 * absent keys, derives the network switches from the language folder and device type, and writes
 * two values through to UserDefaults. ProgramSettings must therefore be set before a GameRulesVO
 * is constructed. Incentives and sponsor values arrive later through their own update calls, which
 * the last two tests cover.
 */
#include "foundation/UserDefaults.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/IncentiveVO.h"
#include "src/server/models/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The program settings are static, so each test starts by putting them back to a known device: a
// pad with the zh_tw folder.
class GameRulesVOTests : public ModelFixture {
protected:
    GameRulesVOTests()
    {
        ProgramSettings::setLanguageFolder("zh_tw/");
        ProgramSettings::setIsPadDevice(true);
        ProgramSettings::setIsLowResolutionPhone(false);
    }
    std::shared_ptr<UserDefaults> defaults() { return UserDefaults::standardUserDefaults(); }
};

TEST_F(GameRulesVOTests, AnEmptyRecordGivesTheFullDefaultRow)
{
    // Stale values are planted first, value before key, so the test can tell that decoding
    // overwrote the hours and removed the logging key rather than leaving them untouched.
    defaults()->setInteger(5, GameRulesVO::kHoursForceRestartKey);
    defaults()->setBool(true, GameRulesVO::kEnableLoggingForCrashKey);
    GameRulesVO rules { KeyedDecoder(Value::dictionary()) };

    EXPECT_EQ(rules.maxTutorialStage, 0);
    EXPECT_EQ(rules.xmlVersion, 0);
    // The record has no hours, so the default of 72 applies, not the 5 found in the user defaults.
    EXPECT_EQ(rules.hoursForceRestart, 72);
    EXPECT_EQ(rules.appRatingUnlockLevel, 5);
    EXPECT_EQ(rules.appRatingUnlockDays, 3);
    EXPECT_EQ(rules.appRatingUnlockLaunches, 5);
    EXPECT_TRUE(rules.requestOfflineAccessInFacebook);
    EXPECT_TRUE(rules.requestPublishStreamAccessInFacebook);
    EXPECT_TRUE(rules.useWallPostsForFacebookInvites);
    EXPECT_TRUE(rules.useRequestsForFacebookInvites);
    EXPECT_EQ(rules.socialPriority, (std::vector<std::string> { "fbm", "openfeint", "gamecenter" }));
    EXPECT_EQ(rules.likeString, "Likes");
    EXPECT_EQ(rules.FBAlbumName, "Tessaly album");
    EXPECT_EQ(rules.liveTileX, 935);
    EXPECT_EQ(rules.liveTileY, 515);
    EXPECT_EQ(rules.liveTileX_iphone, 1010);
    EXPECT_EQ(rules.liveTileY_iphone, 430);
    // Absence is kept visible here: the mode has no value instead of a number, and the invite
    // dictionary does not exist until incentives are supplied.
    EXPECT_EQ(rules.instantFinishPopupMode, std::nullopt);
    EXPECT_FALSE(rules.inviteVODict.has_value());
    EXPECT_FALSE(rules.allowContactsTile);

    // Written while decoding, and saved.
    EXPECT_EQ(defaults()->integerForKey(GameRulesVO::kHoursForceRestartKey), 72);
    EXPECT_FALSE(defaults()->contains(GameRulesVO::kEnableLoggingForCrashKey));
    // A second object reading the same file sees 72 only if the value reached the disk, not just
    // the shared object in memory.
    UserDefaults reread(defaults()->file());
    EXPECT_EQ(reread.integerForKey(GameRulesVO::kHoursForceRestartKey), 72);
}

TEST_F(GameRulesVOTests, UserDefaultsFollowTheRecord)
{
    // Both keys are present, so the record's own values are stored: 12 hours and logging on.
    GameRulesVO rules(decoderOf({ { "hours_force_restart", 12 }, { "enable_logging_for_crash", true } }));
    EXPECT_EQ(defaults()->integerForKey(GameRulesVO::kHoursForceRestartKey), 12);
    EXPECT_TRUE(defaults()->boolForKey(GameRulesVO::kEnableLoggingForCrashKey));

    // A later record does not inherit from the earlier one. Without hours the stored 12 goes back
    // to 72, and a false logging flag deletes the key instead of storing false.
    GameRulesVO later(decoderOf({ { "enable_logging_for_crash", false } }));
    EXPECT_EQ(defaults()->integerForKey(GameRulesVO::kHoursForceRestartKey), 72);
    EXPECT_FALSE(defaults()->contains(GameRulesVO::kEnableLoggingForCrashKey));
}

TEST_F(GameRulesVOTests, NetworkSwitchesFollowLanguageFolderAndDeviceWhateverTheRecordSays)
{
    enum Device { Pad, RetinaPhone, LowResolutionPhone };
    struct Case {
        const char* folder;
        Device device;
        // facebook, sina, gamecenter, openfeint, contacts, liveTile, fbTile, socialTile, promoTile
        std::array<bool, 9> switches;
    };
    // In the zh_cn folder sina is the one network enabled, whatever the device. In zh_tw the
    // device matters for two switches: facebook is off on a low-resolution phone, and the live
    // tile is on for the pad alone. The last three tiles stay on for all three devices.
    const Case cases[] = {
        { "zh_cn/", Pad, { false, true, false, false, false, false, false, false, false } },
        { "zh_cn/", RetinaPhone, { false, true, false, false, false, false, false, false, false } },
        { "zh_cn/", LowResolutionPhone, { false, true, false, false, false, false, false, false, false } },
        { "zh_tw/", Pad, { true, false, false, false, false, true, true, true, true } },
        { "zh_tw/", RetinaPhone, { true, false, false, false, false, false, true, true, true } },
        { "zh_tw/", LowResolutionPhone, { false, false, false, false, false, false, true, true, true } },
    };
    // The record's own switches say the opposite of the expected ones; they are not used.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " device " + std::to_string(c.device));
        // The settings have to change before the rules are built, because the switches are worked
        // out while decoding.
        ProgramSettings::setLanguageFolder(c.folder);
        ProgramSettings::setIsPadDevice(c.device == Pad);
        ProgramSettings::setIsLowResolutionPhone(c.device == LowResolutionPhone);
        // Gamecenter, openfeint and contacts are off in all six rows, so a constant true is
        // already the opposite of what is expected.
        GameRulesVO rules(decoderOf(
            { { "show_facebook", !c.switches[0] }, { "show_sina", !c.switches[1] }, { "show_gamecenter", true },
                { "show_openfeint", true }, { "show_ipa_email_contacts", true }, { "show_live_tile", !c.switches[5] },
                { "show_fb_live_tile", !c.switches[6] }, { "show_all_social_live_tile", !c.switches[7] },
                { "show_games_live_tile", !c.switches[8] }, { "crash_framework_enabled", true } }));
        // The order must match the comment on Case::switches, since the arrays are compared
        // position by position.
        std::array<bool, 9> got { rules.isFacebookEnable, rules.isSinaEnable, rules.isGamecenterEnable,
            rules.isOpenFientEnable, rules.isContactsEnable, rules.isLiveTileEnable, rules.allowFacebookTile,
            rules.allowSocialUserTile, rules.allowGamePromoTile };
        EXPECT_EQ(got, c.switches);
        EXPECT_TRUE(rules.allowContactsTile); // the rule leaves it to the record
    }
}

TEST_F(GameRulesVOTests, IncentivesAreReplacedWholeAndLookedUpByEventName)
{
    // The name is a Value rather than text so that a null name can be passed.
    auto incentive = [](Value name, int type, int amount, int left) {
        return std::make_shared<IncentiveVO>(KeyedDecoder(Value::dictionary({ { "event_name", name },
            { "reward_type", type }, { "reward_amount", amount }, { "remaining_limit", left } })));
    };
    GameRulesVO rules;
    // The first list creates the dictionary, keyed by event name, from which the three getters
    // read.
    rules.updateGameRulesWithIncentive({ incentive("invite", 1, 50, 3), incentive("visit", 2, 5, 1) });
    EXPECT_EQ(rules.getIcentiveRewardAmountFor("invite"), 50);
    EXPECT_EQ(rules.getIcentiveRewardTypeFor("visit"), 2);
    EXPECT_EQ(rules.getIcentiveLeftFor("invite"), 3);

    // Of these three entries just "visit" can be stored: one has a null name and one is a null
    // pointer, and both are skipped. "invite" is missing from the new list, so it disappears and
    // its amount reads as 0.
    rules.updateGameRulesWithIncentive({ incentive("visit", 4, 9, 2), incentive(Value(), 1, 1, 1), nullptr });
    EXPECT_EQ(rules.getIcentiveRewardAmountFor("invite"), 0);
    EXPECT_EQ(rules.getIcentiveRewardAmountFor("visit"), 9);
    // Asking without a name is allowed and gives 0, the same as an unknown name.
    EXPECT_EQ(rules.getIcentiveLeftFor(std::nullopt), 0);
    EXPECT_EQ(rules.inviteVODict->size(), 1u);
}

TEST_F(GameRulesVOTests, SponsorValues)
{
    GameRulesVO rules;
    // A null image becomes no value, while the type sent as the text "2" is converted to a number.
    rules.updateGameRulesWithSponsorValues(
        Value::dictionary({ { "image_url", Value() }, { "url", "http://s" }, { "type", "2" }, { "duration", 5 } }));
    EXPECT_EQ(rules.sponsor_img, std::nullopt);
    EXPECT_EQ(rules.sponsor_url, "http://s");
    EXPECT_EQ(rules.sponsor_type, 2);
    EXPECT_EQ(rules.sponsor_duration, 5);
    // A null value changes nothing, so the sponsor set before stays in force.
    rules.updateGameRulesWithSponsorValues(Value());
    EXPECT_EQ(rules.sponsor_url, "http://s");
}

} // namespace
} // namespace tessaly::test
