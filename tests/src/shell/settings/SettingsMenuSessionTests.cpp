// The settings menu in the whole client against the local server: a finger unfolds it and mutes
// the music and the sound; each switch then says what it silences in the edition's characters,
// and every item has a button's plate.
#include "shell/ViewManager.h"
#include "support/EditionCharacters.h"
#include "support/GameSession.h"
#include "ui/Button.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

// One row per edition: the edition's name and the titles its music and sound switches must carry
// once muted. Both tests below run for each row, though only the first reads the titles.
struct MenuCase {
    const char* edition;
    const char* music;
    const char* sound;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MenuCase. A failure then names the edition instead of dumping the struct's bytes.
void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.edition;
}

class SettingsMenuSession : public GameSessionFixture, public ::testing::WithParamInterface<MenuCase> {
protected:
    // The edition comes from the test parameter, so each row runs its session in its own edition.
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.edition = GetParam().edition;
        return options;
    }
    // Searches the menu controller's view afresh on each call. It gives null when there is no menu
    // controller yet, when the id is not found or when the view found is not a Button, so callers
    // check for null before the first use.
    static Button* item(const char* id)
    {
        const auto& menu = ViewManager::sharedInstance()->settingsMenuController();
        return menu ? dynamic_cast<Button*>(menu->view()->viewWithAccessibilityIdentifier(id)) : nullptr;
    }
};

TEST_P(SettingsMenuSession, MutedSwitchesSayWhatTheySilenceOnAButtonsPlate)
{
    const MenuCase& c = GetParam();
    // The menu has to be unfolded before its switches can be tapped, and the start popups closed
    // before that. The advances between the taps give the client time to act on one touch before
    // the next.
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                                       "tap id:settingsButton\nadvance 1\ntap id:musicButton\nadvance 0.5\n"
                                       "tap id:soundButton\nadvance 0.5\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    Button* music = item("musicButton");
    Button* sound = item("soundButton");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(sound, nullptr);
    // Selected means muted here, as one tap on each switch has just silenced it.
    EXPECT_TRUE(music->isSelected());
    EXPECT_TRUE(sound->isSelected());
    EXPECT_EQ(music->currentTitle(), c.music);
    EXPECT_EQ(sound->currentTitle(), c.sound);
    // The unmuted items are checked too, so the plate and the edition's characters are required of
    // all four. An empty result from foreignIn means that no character of the title falls outside
    // the edition.
    for (const char* id : { "settingsButton", "musicButton", "soundButton", "helpButton" }) {
        SCOPED_TRACE(id);
        Button* button = item(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(EditionCharacters::foreignIn(c.edition, button->currentTitle()), "");
        EXPECT_GT(button->backgroundColor().alpha, 0.5) << "a plate behind the title";
        EXPECT_GT(button->cornerRadius(), 0.0);
        EXPECT_GT(button->borderWidth(), 0.0);
    }
}

// Unfolded on the garden, the menu folds when a scene starts, and again when the player comes back
// from one with it open: no item stands over the next screen.
TEST_P(SettingsMenuSession, TheMenuFoldsWhenTheScreenUnderItChanges)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                                       "tap id:settingsButton\nadvance 1\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    ASSERT_NE(item("musicButton"), nullptr);
    // Proves the starting state: without it, the hidden checks after the scene starts would also
    // pass for a menu that never unfolded.
    ASSERT_FALSE(item("musicButton")->isHidden()) << "unfolded on the garden";
    outcome
        = session().runScript("play-scene 1001\ndialogue close within 20\nscene-wait playing within 20\nadvance 1\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    for (const char* id : { "musicButton", "soundButton", "helpButton" })
        EXPECT_TRUE(item(id)->isHidden()) << id << " stands over the scene";
    // The settings button's selected state goes with the unfolded menu, so folding has to clear it
    // as well as hide the items.
    EXPECT_FALSE(item("settingsButton")->isSelected());

    outcome = session().runScript("tap id:settingsButton\nadvance 1\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    ASSERT_FALSE(item("musicButton")->isHidden()) << "unfolded in the scene";
    // The second half goes the other way: the scene is played to its score panel with the menu
    // still open, and the return button then leads back to the garden.
    outcome = session().runScript("tap-listed all every 1\nadvance 3\nexpect view id:FinalScorePanel\n"
                                  "tap id:returnToGardenButton\ndialogue close within 20\n"
                                  "scene-wait garden within 20\nadvance 1\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    for (const char* id : { "musicButton", "soundButton", "helpButton" })
        EXPECT_TRUE(item(id)->isHidden()) << id << " stands over the garden";
}

INSTANTIATE_TEST_SUITE_P(Editions, SettingsMenuSession,
    ::testing::Values(MenuCase { "zh_cn", "音乐关", "音效关" }, MenuCase { "zh_tw", "音樂關", "音效關" }));

} // namespace
} // namespace tessaly::test
