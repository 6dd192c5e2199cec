/*
 * Checks the generic popup from the outside: which parts each style shows, what each button does
 * and which texts and exit flag the ready-made popups carry. Popups are opened through the manager
 * or a static opener, then fetched and pressed as a player would press them. The fixture records
 * sounds and process exits, so a fatal popup can be followed through without ending the test run.
 * The flag for a fatal popup belongs to the class and not to one popup, which is why several tests
 * follow it from one popup to the next.
 */
#include "PopupFixture.h"

#include "foundation/NotificationCenter.h"
#include "garden/world/GardenPopups.h"
#include "shell/SharedNames.h"
#include "social/SocialPopups.h"
#include "store/StorePopups.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <set>

namespace tessaly::test {
namespace {

// Keeps the ids in the order they arrive, so a test sees both a missing call and a repeated one.
class RecordingDelegate : public GenericPopUpDelegate {
public:
    void onButtonClick(Control*, int buttonId, GenericPopUp&) override { ids.push_back(buttonId); }
    std::vector<int> ids;
};

// The names of the popup's parts that show.
std::set<std::string> visibleParts(GenericPopUp& p)
{
    const std::pair<const char*, View*> parts[]
        = { { "button1", p.button1.get() }, { "closeButton", p.closeButton.get() }, { "tileText", p.tileText.get() },
              { "messageText", p.messageText.get() }, { "loadingText", p.loadingText.get() },
              { "frontImage", p.frontImage.get() }, { "leftButton", p.leftButton.get() },
              { "rightButton", p.rightButton.get() }, { "viralTellFriendsButton", p.viralTellFriendsButton.get() },
              { "viralPreviewButton", p.viralPreviewButton.get() }, { "waitButton", p.waitButton.get() },
              { "buyInstantlyButton", p.buyInstantlyButton.get() }, { "goldImage", p.goldImage.get() },
              { "wonderText", p.wonderText.get() }, { "messageTextRight", p.messageTextRight.get() } };
    // A part that does not exist counts as not shown, just like a hidden one. Returning a set lets
    // a test compare all the parts at once, so an extra visible part fails as surely as a missing
    // one.
    std::set<std::string> shown;
    for (const auto& [name, view] : parts)
        if (view && !view->isHidden())
            shown.insert(name);
    return shown;
}

struct VisibilityCase {
    int style;
    bool small;
    bool lowResolution;
    std::set<std::string> visible;
};

// Spells out the three inputs of a case, so a failure can be told apart from its neighbours.
void PrintTo(const VisibilityCase& c, std::ostream* os)
{
    *os << "style " << c.style << (c.small ? " small" : " normal") << (c.lowResolution ? " low-res" : "");
}

const std::set<std::string> kMessageAndMain { "button1", "closeButton", "tileText", "messageText" };
// The loading style shows no button at all, so the player cannot dismiss it from the popup.
const std::set<std::string> kLoading { "frontImage", "loadingText" };
const std::set<std::string> kYesNo { "closeButton", "tileText", "messageText", "leftButton", "rightButton" };
const std::set<std::string> kViral { "closeButton", "tileText", "messageText", "viralTellFriendsButton",
    "viralPreviewButton" };
// On a low-resolution phone the two viral buttons give way to the main button.
const std::set<std::string> kViralLowResolution { "closeButton", "tileText", "messageText", "button1" };

// Crosses five styles with both sizes and both resolutions, 20 cases in all. Only style 5 changes
// its parts with the resolution; the size must never change them.
std::vector<VisibilityCase> visibilityCases()
{
    std::vector<VisibilityCase> cases;
    for (bool small : { false, true }) {
        for (bool low : { false, true }) {
            cases.push_back({ 0, small, low, kMessageAndMain });
            cases.push_back({ 1, small, low, kMessageAndMain });
            cases.push_back({ 2, small, low, kLoading });
            cases.push_back({ 3, small, low, kYesNo });
            cases.push_back({ 5, small, low, low ? kViralLowResolution : kViral });
        }
    }
    return cases;
}

class GenericPopUpVisibility : public PopupFixture, public ::testing::WithParamInterface<VisibilityCase> { };

TEST_P(GenericPopUpVisibility, EachStyleShowsItsOwnParts)
{
    const VisibilityCase c = GetParam();
    // Both device settings are made before the popup is opened, so that they are in force while it
    // lays itself out.
    ProgramSettings::setIsPadDevice(false);
    ProgramSettings::setIsLowResolutionPhone(c.lowResolution);
    // Carries the texts for every style at once, so a part that stays hidden does so because of
    // the style and not for want of a text.
    Value data = Value::dictionary(
        { { "style", c.style }, { "title", "标题" }, { "message", "消息" }, { "button1Text", "确定" },
            { "loadingText", "加载中" }, { "LeftButtonText", "取消" }, { "RightButtonText", "好的" } });
    // The size entry is added only for small popups. The normal cases thus check the width of 600
    // that applies without it.
    if (c.small)
        data.set("popupSize", "small");
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(manager->showPopup("GenericPopUp", nullptr, data));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->style(), c.style);
    EXPECT_EQ(visibleParts(*popup), c.visible);
    // The left edge checked next follows from this width: half of 1152 is 576, so a small popup
    // starts at 576 - 250 = 326 and a normal one at 276.
    EXPECT_EQ(popup->view()->frame().size.width, c.small ? 500 : 600);
    // Centred on the wide screen of 1152 x 768 points.
    EXPECT_EQ(popup->view()->frame().origin.x, 576 - (c.small ? 250 : 300));
}

// GoogleTest requires unique names made of letters, digits and underscores. Style, size and
// resolution together identify a case, so they are enough.
INSTANTIATE_TEST_SUITE_P(Styles, GenericPopUpVisibility, ::testing::ValuesIn(visibilityCases()), [](const auto& info) {
    const VisibilityCase& c = info.param;
    return "Style" + std::to_string(c.style) + (c.small ? "Small" : "Normal") + (c.lowResolution ? "LowRes" : "");
});

using GenericPopUpTest = PopupFixture;

TEST_F(GenericPopUpTest, TheInstantCompleteVariantShowsWaitBuyAndGold)
{
    // The right button's text doubles as a switch: with this constant, style 3 replaces its left
    // and right buttons by the wait and buy buttons and adds the gold picture.
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(manager->showPopup("GenericPopUp", nullptr,
        Value::dictionary({ { "style", 3 }, { "RightButtonText", GenericPopUp::kInstantCompleteGold } })));
    EXPECT_EQ(visibleParts(*popup),
        (std::set<std::string> {
            "closeButton", "tileText", "messageText", "waitButton", "buyInstantlyButton", "goldImage" }));
}

TEST_F(GenericPopUpTest, WithoutDataTheLayoutDefaultsStandAndThereIsNoDelegate)
{
    // Empty data must behave like style 0 at normal size, so a caller may leave every entry out.
    auto popup = std::dynamic_pointer_cast<GenericPopUp>(manager->showPopup("GenericPopUp", nullptr, {}));
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->style(), 0);
    EXPECT_FALSE(popup->hasDelegate());
    EXPECT_EQ(popup->view()->frame().size.width, 600);
}

// One press and everything that follows from it. Closing and exiting are separate columns, since a
// popup may report a press and stay open.
struct ButtonCase {
    const char* label;
    bool withDelegate;
    const char* button;
    int reportedId; // 0: no call back
    const char* sound; // empty: none
    bool closes;
    bool exits;
};

void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.label;
}

class GenericPopUpButtons : public PopupFixture, public ::testing::WithParamInterface<ButtonCase> { };

// Pressed on the fatal service-failure popup, so every button shows whether it ends the process.
TEST_P(GenericPopUpButtons, ReportCloseAndExitAsTheTableSays)
{
    const ButtonCase c = GetParam();
    // This popup is fatal, so closing it also ends the process. The rows below show the two going
    // together.
    GenericPopUp::showServiceCallFailurePopUp(std::string("服务器错误"), std::nullopt);
    auto popup = generic();
    ASSERT_TRUE(popup);
    // Made in every case but attached only in some. The rows without a delegate then check that
    // nothing reaches an object the popup was not given.
    auto delegate = std::make_shared<RecordingDelegate>();
    if (c.withDelegate)
        popup->setDelegate(delegate);
    // Drops whatever was recorded while the popup opened, so that only the sound of the press is
    // compared.
    sounds.clear();
    const std::map<std::string, Button*> buttons { { "button1", popup->button1.get() },
        { "closeButton", popup->closeButton.get() }, { "leftButton", popup->leftButton.get() },
        { "rightButton", popup->rightButton.get() }, { "viralTellFriendsButton", popup->viralTellFriendsButton.get() },
        { "viralPreviewButton", popup->viralPreviewButton.get() } };
    // Looked up with at(), which throws on a misspelt name; operator[] would insert a null button
    // and the call would go through it.
    buttons.at(c.button)->sendActionsForControlEvents(ControlEventTouchUpInside);

    EXPECT_EQ(delegate->ids, c.reportedId ? std::vector<int> { c.reportedId } : std::vector<int> {});
    EXPECT_EQ(sounds, *c.sound ? std::vector<std::string> { c.sound } : std::vector<std::string> {});
    EXPECT_EQ(manager->isPopupVisible("GenericPopUp") == nullptr, c.closes);
    // Compares the whole list, so a second exit from one press would fail as well.
    EXPECT_EQ(
        exits, c.exits ? std::vector<int> { ProcessExit::statusFor(FatalCause::ServiceFailure) } : std::vector<int> {});
}

// The main button closes with or without a delegate. The close button closes only when there is
// none: with a delegate it reports 10004 and leaves the decision to it. The left and preview
// buttons do nothing without a delegate. The right button and the tell-friends button share id
// 10002, so a delegate cannot tell them apart by id.
INSTANTIATE_TEST_SUITE_P(Buttons, GenericPopUpButtons,
    ::testing::Values(ButtonCase { "MainAlone", false, "button1", 0, "", true, true },
        ButtonCase { "MainDelegate", true, "button1", 10003, "WindowClosed", true, true },
        ButtonCase { "CloseAlone", false, "closeButton", 0, "", true, true },
        ButtonCase { "CloseDelegate", true, "closeButton", 10004, "WindowClosed", false, false },
        ButtonCase { "LeftDelegate", true, "leftButton", 10001, "WindowClosed", false, false },
        ButtonCase { "LeftAlone", false, "leftButton", 0, "", false, false },
        ButtonCase { "RightDelegate", true, "rightButton", 10002, "ButtonClickPlay", false, false },
        ButtonCase { "TellFriendsDelegate", true, "viralTellFriendsButton", 10002, "ButtonClickPlay", false, false },
        ButtonCase { "PreviewDelegate", true, "viralPreviewButton", 10005, "", false, false },
        ButtonCase { "PreviewAlone", false, "viralPreviewButton", 0, "", false, false }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(GenericPopUpTest, AFatalPopupCannotBeEscapedByANewGenericPopup)
{
    // The fatal popup has to be opened first, since the test is about messages that arrive while
    // it is up.
    GenericPopUp::showLoadingFailedPopUp();
    auto fatal = generic();
    ASSERT_TRUE(fatal);
    EXPECT_EQ(GenericPopUp::exitOnDismiss(), FatalCause::LoadingFailed);

    // A later message waits behind it and leaves the flag alone.
    SocialPopups::showChallengeSentPopUp();
    manager->showErrorMessagePopup("另一个错误");
    EXPECT_EQ(generic(), fatal);
    EXPECT_EQ(GenericPopUp::exitOnDismiss(), FatalCause::LoadingFailed);
    EXPECT_TRUE(exits.empty());

    // Its button ends the process with the loading failure's own status, never 0.
    fatal->button1->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(exits, std::vector<int> { ProcessExit::statusFor(FatalCause::LoadingFailed) });
    EXPECT_NE(exits.front(), 0);

    // Where the process goes on (a test's exit hook), the waiting messages follow, not fatal.
    auto next = generic();
    ASSERT_TRUE(next);
    EXPECT_NE(next, fatal);
    // The flag was cleared with the fatal popup. If it stayed set, dismissing this ordinary
    // message would end the process too.
    EXPECT_FALSE(GenericPopUp::exitOnDismiss());
    next->button1->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(exits.size(), 1u);
}

// The reverse order of the test above: here the ordinary popup is up first and does not make the
// fatal one wait.
TEST_F(GenericPopUpTest, AFatalPopupTakesThePlaceOfAPlainOne)
{
    SocialPopups::showChallengeSentPopUp();
    // Holding the pointer keeps the replaced popup alive, so its view can still be asked whether
    // it left the screen.
    auto plain = generic();
    GenericPopUp::showForceRestartPopup();
    auto fatal = generic();
    EXPECT_NE(plain, fatal);
    EXPECT_EQ(plain->view()->superview(), nullptr);
    EXPECT_EQ(GenericPopUp::exitOnDismiss(), FatalCause::ForcedRestart);
    // No delegate is attached, so the close button closes the popup and with it ends the process,
    // with the status of a forced restart.
    fatal->closeButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(exits, std::vector<int> { ProcessExit::statusFor(FatalCause::ForcedRestart) });
}

TEST_F(GenericPopUpTest, TheForcedUpdateStaysOpenOnItsMainButton)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    GenericPopUp::showForcedUpdatePopUp(delegate);
    auto popup = generic();
    ASSERT_TRUE(popup);
    // With a delegate the main button normally reports and closes. Here it reports the same id
    // 10003, but the popup must remain, so the player cannot get past the update by pressing it.
    popup->button1->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(delegate->ids, std::vector<int> { 10003 });
    EXPECT_EQ(generic(), popup);
    EXPECT_TRUE(exits.empty());
}

TEST_F(GenericPopUpTest, TheTutorialsThirdStepHearsBothClosingButtons)
{
    // Changes a copy of the hooks and sets it back whole, which leaves the fixture's other hooks
    // as they were.
    auto hooks = manager->hooks();
    hooks.tutorialStep = [] { return std::optional<int>(3); };
    manager->setHooks(hooks);
    int posted = 0;
    // The token is kept in a local variable so that the observation lasts until the test ends.
    auto token = NotificationCenter::defaultCenter().observe(
        names::kTutorialStepNotification, nullptr, [&](const Notification& n) {
            EXPECT_EQ(n.userInfo["TutorialStep"].asInt(), 3);
            EXPECT_EQ(n.userInfo["StepMode"].asInt(), 1);
            ++posted;
        });
    SocialPopups::showChallengeSentPopUp();
    // The popup closes on this press, so a second one has to be opened for the other button. One
    // notification from each makes two.
    generic()->closeButton->sendActionsForControlEvents(ControlEventTouchUpInside);
    SocialPopups::showChallengeSentPopUp();
    generic()->button1->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(posted, 2);
}

struct CannedCase {
    const char* label;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*open)();
    int style;
    const char* title;
    const char* message; // the loading text for style 2
    // Empty for a popup that may be dismissed without ending the process.
    std::optional<FatalCause> exitFlag;
    bool small;
};

void PrintTo(const CannedCase& c, std::ostream* os)
{
    *os << c.label;
}

class GenericPopUpCanned : public PopupFixture, public ::testing::WithParamInterface<CannedCase> { };

// Without a text store every text shows its key path, which names the text each popup uses.
TEST_P(GenericPopUpCanned, OpensItsStyleTextsAndExitFlag)
{
    const CannedCase c = GetParam();
    ProgramSettings::setCountryCode("CN");
    // The folder is changed only around the opening call and put back before the first assertion,
    // because a failing ASSERT_TRUE returns from the test at once.
    const std::string folder = ProgramSettings::languageFolder();
    ProgramSettings::setLanguageFolder("zh_cn/");
    c.open();
    ProgramSettings::setLanguageFolder(folder);
    auto popup = generic();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->style(), c.style);
    EXPECT_EQ(popup->tileText->text(), c.title);
    EXPECT_EQ(c.style == 2 ? popup->loadingText->text() : popup->messageText->text(), c.message);
    EXPECT_EQ(GenericPopUp::exitOnDismiss(), c.exitFlag);
    EXPECT_EQ(popup->view()->frame().size.width, c.small ? 500 : 600);
}

// The first four rows are the fatal ones, each with its own cause. Small size does not imply
// fatal: the play id and invite rows are small with no flag. Texts given by the caller appear as
// they are, and a missing one falls back to a stored text: the service failure has a title but no
// message, so "GenericPopUp.a9" is shown. The wonder's message is built from a stored text
// followed by the first name passed in.
INSTANTIATE_TEST_SUITE_P(Canned, GenericPopUpCanned,
    ::testing::Values(
        CannedCase { "ConnectionError", [] { GenericPopUp::showServiceCallErrorPopUpWithErrorMessage("断线"); }, 0,
            "无法连接服务器", "断线", FatalCause::ConnectionError, true },
        CannedCase { "LoadingFailed", [] { GenericPopUp::showLoadingFailedPopUp(); }, 0, "Constants.a1",
            "GenericPopUp.a9", FatalCause::LoadingFailed, true },
        CannedCase { "ServiceFailure",
            [] { GenericPopUp::showServiceCallFailurePopUp(std::nullopt, "Multiple Game Sessions Detected"); }, 0,
            "Multiple Game Sessions Detected", "GenericPopUp.a9", FatalCause::ServiceFailure, true },
        CannedCase { "ForceRestart", [] { GenericPopUp::showForceRestartPopup(); }, 0, "GenericPopUp.a10",
            "GenericPopUp.a12", FatalCause::ForcedRestart, true },
        CannedCase { "ChallengeAlreadySent", [] { SocialPopups::showChallengeAlreadySentPopUp(); }, 0,
            "GenericPopUp.a10", "GenericPopUp.a11", std::nullopt, false },
        CannedCase { "ChallengeSent", [] { SocialPopups::showChallengeSentPopUp(); }, 0, "GenericPopUp.a14",
            "GenericPopUp.a15", std::nullopt, false },
        CannedCase { "EnergyCan", [] { StorePopups::showUnableToUseEnergyCanPopUp(); }, 0, "GenericPopUp.a25",
            "GenericPopUp.a26", std::nullopt, false },
        CannedCase { "PlayIDSet", [] { SocialPopups::showSuccessPlayIDPopUp(); }, 0, "GenericPopUp.a27",
            "GenericPopUp.a28", std::nullopt, true },
        CannedCase { "InviteFail", [] { SocialPopups::showInviteFailPopup(); }, 0, "GenericPopUp.a10",
            "GenericPopUp.a45", std::nullopt, true },
        CannedCase { "ForcedUpdate", [] { GenericPopUp::showForcedUpdatePopUp({}); }, 0, "GenericPopUp.a40",
            "GenericPopUp.a41", std::nullopt, false },
        CannedCase { "WonderComplete", [] { GardenPopups::showWonderCompletePopUp("塔", "Tower", {}); }, 5,
            "GenericPopUp.a16", "GenericPopUp.a47 塔！", std::nullopt, false },
        CannedCase {
            "SkipScene", [] { GenericPopUp::skipScenePopup({}); }, 3, "", "SkipScenePopup.body", std::nullopt, false }),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace tessaly::test
