#include "TutorialPopupFixture.h"

#include "quests/GardenNamePopup.h"
#include "quests/UnlockHintPopup.h"
#include "quests/WelcomePopUp.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"

namespace tessaly::test {
namespace {

std::string gardenKey(int key)
{
    return "GardenNamePopUp.a" + std::to_string(key);
}

class TutorialPopups : public TutorialPopupFixture {
protected:
    ~TutorialPopups() override { GardenNamePopup::setRandomSource({}); }

    std::shared_ptr<WelcomePopUp> openWelcome(const Value& data = Value())
    {
        return std::dynamic_pointer_cast<WelcomePopUp>(views()->showPopup(WelcomePopUp::kClassName, nullptr, data));
    }
    std::shared_ptr<GardenNamePopup> openGardenName()
    {
        return std::dynamic_pointer_cast<GardenNamePopup>(
            views()->showPopup(GardenNamePopup::kClassName, nullptr, Value()));
    }
    // The highlights shown, by avatar id.
    static std::vector<int> shownHighlights(const GardenNamePopup& popup)
    {
        std::vector<int> shown;
        const std::shared_ptr<ImageView> all[]
            = { popup.GibsonHL, popup.EleanorHL, popup.QuincyHL, popup.MeganHL, popup.LuluHL, popup.CaesarHL };
        for (int id = 1; id <= 6; ++id)
            if (!all[id - 1]->isHidden())
                shown.push_back(id);
        return shown;
    }
};

// The welcome starts the tutorial with its step and mode as texts and goes; without data it
// shows the tutorial's texts (on iPad in the fonts of that device, the caption on the button),
// with data the layout's own.
TEST_F(TutorialPopups, TheWelcomeShowsTheTutorialsTextsAndItsButtonStartsTheScript)
{
    struct Case {
        const char* name;
        bool pad;
        Value data;
        bool tutorialTexts;
    };
    const Case cases[] = {
        { "iPad, from the tutorial", true, Value(), true },
        { "phone, from the tutorial", false, Value(), true },
        { "with data", true, Value::dictionary({ { "from", "elsewhere" } }), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramSettings::setIsPadDevice(c.pad);
        tutorialPosts.clear();
        auto popup = openWelcome(c.data);
        ASSERT_NE(popup, nullptr);
        // Without the text store the key paths stand for the texts.
        const std::string caption = "TutorialStep_1_Welcome.buttonCaption";
        if (c.tutorialTexts) {
            EXPECT_EQ(popup->headerText->text(), "TutorialStep_1_Welcome.title");
            EXPECT_EQ(popup->descriptionText1->text(), "TutorialStep_1_Welcome.desc1");
            EXPECT_EQ(popup->descriptionText2->text(), "TutorialStep_1_Welcome.desc2");
            EXPECT_EQ(popup->descriptionText3->text(), "TutorialStep_1_Welcome.desc3");
            EXPECT_EQ(popup->getStartedButton->currentTitle(), c.pad ? caption : "");
            EXPECT_EQ(popup->buttonTitle->text(), c.pad ? "" : caption);
        } else {
            EXPECT_EQ(popup->headerText->text(), "欢迎来到你的花园！");
            EXPECT_EQ(popup->descriptionText1->text(), "");
            EXPECT_EQ(popup->getStartedButton->currentTitle(), "");
        }
        if (c.pad) {
            EXPECT_EQ(popup->headerText->font().size(), WelcomePopUp::kPadHeaderSize);
            EXPECT_EQ(popup->descriptionText2->font().size(), WelcomePopUp::kPadDescriptionSize);
        } else {
            EXPECT_NE(popup->descriptionText2->font().size(), WelcomePopUp::kPadDescriptionSize);
        }
        // Centred on the layout of the device.
        EXPECT_EQ(popup->view()->frame().midX(), ViewManager::screenWidthPoints() / 2);
        popup->getStartedButtonClicked();
        EXPECT_EQ(tutorialPosts, std::vector<std::string> { "0,1 (text)" });
        EXPECT_FALSE(isOpen(WelcomePopUp::kClassName));
    }
}

// A name is at most 25 characters: typing stops at the 25th, a longer paste is refused whole.
TEST_F(TutorialPopups, TheGardenNameTakesTwentyFiveCharactersAndRefusesALongerPasteWhole)
{
    auto popup = openGardenName();
    ASSERT_NE(popup, nullptr);
    auto field = popup->gardenName;
    field->setText("");
    EXPECT_FALSE(field->autocorrection());
    ASSERT_TRUE(field->becomeFirstResponder());
    for (int i = 0; i < 25; ++i)
        field->insertText(i % 2 ? "花" : "a");
    EXPECT_EQ(TextField::characterCount(field->text()), 25u);
    field->insertText("园");
    EXPECT_EQ(TextField::characterCount(field->text()), 25u);
    field->setText("");
    field->insertText(std::string(30, 'x'));
    EXPECT_EQ(field->text(), "");
    field->insertText(std::string(25, 'y'));
    EXPECT_EQ(field->text(), std::string(25, 'y'));
    field->resignFirstResponder(true);
}

// Saving: a forbidden word in any letter case empties the field and explains; a blank name
// explains; an empty field meets the forbidden-word message first; nothing is sent for any of
// them. A good name goes out trimmed with the avatar, the garden's layer is switched off and the
// popup closes at once.
TEST_F(TutorialPopups, SavingRefusesForbiddenAndBlankNamesAndSendsAGoodOneTrimmed)
{
    struct Case {
        const char* name;
        std::string typed;
        std::string message; // empty: sent
        std::string fieldAfter;
        std::string sent;
    };
    const Case cases[] = {
        { "forbidden word, other case", "My ShIt Garden", gardenKey(7), "", "" },
        { "forbidden Chinese word", "好傻逼的花园", gardenKey(7), "", "" },
        { "blank", "   \n", gardenKey(9), "   \n", "" },
        { "empty field", "", gardenKey(7), "", "" },
        { "trimmed", "  花园 \n", "", "", "花园" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        layerSwitches.clear();
        consoleLines.clear();
        player()->setProfile_pic_id(3);
        auto popup = openGardenName();
        ASSERT_NE(popup, nullptr);
        popup->gardenName->setText(c.typed);
        const std::size_t before = heldCount(SetGardenInfoAction::kCommand);
        popup->SaveClicked();
        if (!c.message.empty()) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0],
                "GenericPopUp "
                    + Value::dictionary({ { "style", 0 }, { "title", gardenKey(6) }, { "message", c.message },
                                            { "popupSize", "small" }, { "button1Text", gardenKey(8) } })
                          .describe());
            EXPECT_EQ(popup->gardenName->text(), c.fieldAfter);
            EXPECT_EQ(heldCount(SetGardenInfoAction::kCommand), before);
            EXPECT_TRUE(isOpen(GardenNamePopup::kClassName));
            EXPECT_TRUE(layerSwitches.empty());
            popup->CancelClicked();
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(heldCount(SetGardenInfoAction::kCommand), before + 1);
            EXPECT_EQ(
                heldCall(SetGardenInfoAction::kCommand)->arguments(), Value::array({ Value(c.sent), Value("3") }));
            EXPECT_EQ(layerSwitches, std::vector<std::string> { ViewManager::kInactivateIsoLayer });
            EXPECT_FALSE(isOpen(GardenNamePopup::kClassName));
            EXPECT_TRUE(logged("The garden Name is: " + c.sent));
            // Started under the garden name's action id, as the top bar starts it.
            EXPECT_TRUE(std::any_of(consoleLines.begin(), consoleLines.end(), [](const std::string& line) {
                return line.find("actionId=1007, actionName=SetGardenInfoAction") != std::string::npos;
            }));
        }
    }
}

// The server's answer: a success sets the name and avatar, switches the garden back on and, in
// the tutorial, finishes the garden-name step; a failure switches the garden back on and shows
// the server's message, leaving the name and avatar as they were.
TEST_F(TutorialPopups, TheServersAnswerSetsTheNameOrShowsItsMessage)
{
    struct Case {
        const char* name;
        bool tutorial, succeeds;
        std::vector<std::string> tutorialPosts;
    };
    const Case cases[] = {
        { "success in the tutorial", true, true, { "3,1" } },
        { "success outside", false, true, {} },
        { "failure in the tutorial", true, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_screens->tutorialMode = c.tutorial;
        GardenNamePopup::setRandomSource([] { return 4u; }); // avatar 5 in the tutorial
        player()->setTheGardenName("旧花园");
        player()->setProfile_pic_id(2);
        auto popup = openGardenName();
        ASSERT_NE(popup, nullptr);
        popup->avatarClicked(6);
        popup->gardenName->setText("新花园");
        popup->SaveClicked();
        EXPECT_EQ(heldCall(SetGardenInfoAction::kCommand)->arguments(), Value::array({ Value("新花园"), Value("6") }));
        popup.reset();
        opened.clear();
        tutorialPosts.clear();
        layerSwitches.clear();
        if (c.succeeds) {
            answer(heldCall(SetGardenInfoAction::kCommand), { { "dataVO", Value::dictionary({}) } });
            EXPECT_EQ(player()->gardenName().value_or(""), "新花园");
            EXPECT_EQ(player()->profile_pic_id(), 6);
            EXPECT_TRUE(opened.empty());
        } else {
            answer(heldCall(SetGardenInfoAction::kCommand),
                { { "errorVO",
                    typed("ErrorVO",
                        { { "errCode", 500 }, { "errMsg", "名字已被占用" }, { "errAction", "notify" } }) } });
            EXPECT_EQ(player()->gardenName().value_or(""), "旧花园");
            EXPECT_EQ(player()->profile_pic_id(), 2);
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_NE(opened[0].find("名字已被占用"), std::string::npos) << opened[0];
            EXPECT_NE(opened[0].find("SetGardenInfoAction.a1"), std::string::npos) << opened[0];
        }
        EXPECT_EQ(layerSwitches, std::vector<std::string> { ViewManager::kActivateIsoLayer });
        EXPECT_EQ(tutorialPosts, c.tutorialPosts);
    }
}

// The avatar: in the tutorial a draw of the random source (always one of the six), outside it
// the player's own; an id outside the six shows no highlight and is still the one sent. A tap
// on another character moves the highlight.
TEST_F(TutorialPopups, TheAvatarIsDrawnInTheTutorialAndThePlayersOwnOutside)
{
    struct Case {
        const char* name;
        bool tutorial;
        std::uint32_t draw;
        int own;
        int expected;
    };
    const Case cases[] = {
        { "draw 0", true, 0, 2, 1 },
        { "draw 5", true, 5, 2, 6 },
        { "draw 6", true, 6, 2, 1 },
        { "draw max", true, 0xFFFFFFFFu, 2, 4 },
        { "player's own", false, 0, 4, 4 },
        { "unknown own", false, 0, 9, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_screens->tutorialMode = c.tutorial;
        GardenNamePopup::setRandomSource([draw = c.draw] { return draw; });
        player()->setProfile_pic_id(c.own);
        auto popup = openGardenName();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->activeAvatarId, c.expected);
        const std::vector<int> shown = shownHighlights(*popup);
        EXPECT_EQ(shown, c.expected <= 6 ? std::vector<int> { c.expected } : std::vector<int> {});
        popup->avatarClicked(c.expected == 3 ? 5 : 3);
        EXPECT_EQ(shownHighlights(*popup), std::vector<int> { c.expected == 3 ? 5 : 3 });
        popup->CancelClicked();
    }
    // Unseeded, the draw stays within the six.
    GardenNamePopup::setRandomSource({});
    m_screens->tutorialMode = true;
    for (int i = 0; i < 20; ++i) {
        auto popup = openGardenName();
        ASSERT_NE(popup, nullptr);
        EXPECT_GE(popup->activeAvatarId, 1);
        EXPECT_LE(popup->activeAvatarId, 6);
        popup->CancelClicked();
    }
}

// The keyboard's return key saves like the button; the popup lifts over the keyboard while the
// field edits; cancelling tells the tutorial the step is done, and nothing outside it.
TEST_F(TutorialPopups, ReturnSavesAndCancelMovesTheTutorialOn)
{
    player()->setTheGardenName("竹林小院");
    auto popup = openGardenName();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->gardenName->text(), "竹林小院");
    const double y = popup->view()->frame().origin.y;
    ASSERT_TRUE(popup->gardenName->becomeFirstResponder());
    advance(1.0);
    EXPECT_EQ(popup->view()->frame().origin.y, y - GardenNamePopup::kKeyboardLift);
    popup->gardenName->insertText("\n");
    ASSERT_EQ(heldCount(SetGardenInfoAction::kCommand), 1u);
    EXPECT_EQ(stringValueOf(heldCall(SetGardenInfoAction::kCommand)->arguments().items().at(0)), "竹林小院");
    EXPECT_FALSE(isOpen(GardenNamePopup::kClassName));
    popup->gardenName->resignFirstResponder(true);

    for (bool tutorial : { false, true }) {
        SCOPED_TRACE(tutorial);
        m_screens->tutorialMode = tutorial;
        tutorialPosts.clear();
        auto again = openGardenName();
        ASSERT_NE(again, nullptr);
        again->CancelClicked();
        EXPECT_EQ(tutorialPosts, tutorial ? std::vector<std::string> { "3,1" } : std::vector<std::string> {});
        EXPECT_FALSE(isOpen(GardenNamePopup::kClassName));
        EXPECT_EQ(heldCount(SetGardenInfoAction::kCommand), 1u);
    }
}

// The hint unlock names its tool: goggles, thermometer and flash by type, the layout's own
// without data; the OK caption always.
TEST_F(TutorialPopups, TheHintUnlockShowsTheToolOfItsType)
{
    struct Case {
        const char* name;
        Value data;
        std::string title, picture, description;
    };
    const Case cases[] = {
        { "goggles", Value::dictionary({ { "type", "1" } }), "UnlockHintPopup.a1", "icon_gog.png",
            "UnlockHintPopup.a4" },
        { "thermometer", Value::dictionary({ { "type", "2" } }), "UnlockHintPopup.a3", "icon_therm.png",
            "UnlockHintPopup.a6" },
        { "flash", Value::dictionary({ { "type", "3" } }), "UnlockHintPopup.a2", "hint_flash.png",
            "UnlockHintPopup.a5" },
        { "unknown type", Value::dictionary({ { "type", "4" } }), "新的提示道具解锁了！", "",
            "在场景里用它更快找到物品。" },
        { "no data", Value(), "新的提示道具解锁了！", "", "在场景里用它更快找到物品。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = std::dynamic_pointer_cast<UnlockHintPopup>(
            views()->showPopup(UnlockHintPopup::kClassName, nullptr, c.data));
        ASSERT_NE(popup, nullptr);
        // Without the text store the keys stand for the texts.
        EXPECT_EQ(popup->title->text(), c.title);
        EXPECT_EQ(popup->description->text(), c.description);
        EXPECT_EQ(popup->pictureName(), c.picture);
        EXPECT_NE(popup->hintIcon->image(), nullptr);
        EXPECT_EQ(popup->m_ok->currentTitle(), "UnlockHintPopup.a7");
        popup->okayButtonClicked();
        EXPECT_FALSE(isOpen(UnlockHintPopup::kClassName));
    }
}

} // namespace
} // namespace tessaly::test
