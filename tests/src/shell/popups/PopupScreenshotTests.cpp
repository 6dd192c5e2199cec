/*
 * Runs the demo game through session steps: one test opens popup after popup and saves a picture
 * of each, the other presses the generic popup's buttons as a script would. Popups open on the
 * shared view manager of the running session. The order of the shots matters, because a generic
 * popup stays open until the next one replaces it.
 */
#include "garden/world/GardenPopups.h"
#include "shell/ViewManager.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "social/SocialPopups.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

// open is a plain function pointer, so an opener can capture nothing and has to reach the game
// through static calls.
struct Shot {
    const char* file;
    void (*open)();
};

// Each generic popup style over the demo garden with the demo's Chinese texts, written as PNG
// files under the build folder's screenshots/popups for a look by eye.
class PopupScreenshotTest : public GameSessionFixture { };

TEST_F(PopupScreenshotTest, EachStyleOverTheDemoGarden)
{
    ASSERT_TRUE(session().runToReady());
    const fs::path folder = TESSALY_POPUP_SCREENSHOTS_DIR;
    fs::create_directories(folder);
    const Shot shots[] = {
        { "style0-normal.png", [] { SocialPopups::showChallengeSentPopUp(); } },
        { "style1-question.png",
            [] {
                ViewManager::sharedInstance()->showPopup(GenericPopUp::kClassName, nullptr,
                    Value::dictionary(
                        { { "style", 1 }, { "title", "要去邻居的花园看看吗？" }, { "button1Text", "出发" } }));
            } },
        { "style2-loading.png",
            [] {
                ViewManager::sharedInstance()->showPopup(GenericPopUp::kClassName, nullptr,
                    Value::dictionary({ { "style", 2 }, { "loadingText", "正在前往邻居的花园" },
                        { "backGroundImagePath", GenericPopUp::kVisitLoadingImage } }));
            } },
        { "style3-yesno.png",
            [] {
                ViewManager::sharedInstance()->showPopup(GenericPopUp::kClassName, nullptr,
                    Value::dictionary({ { "style", 3 }, { "title", "全部完成" },
                        { "message", "要立即完成所有建筑吗？" }, { "LeftButtonText", "稍后" },
                        { "RightButtonText", "完成" }, { "front_image", "icon_buildedit.png" } }));
            } },
        { "style5-viral.png", [] { GardenPopups::showWonderCompletePopUp("万里长城", "GreatWall", {}); } },
        { "shortage-gold.png",
            [] {
                // The shortage popup opens under a name of its own and so would not replace the
                // generic popup left by the shot before; that one has to be closed by hand.
                GenericPopUp::closeGenericPopup();
                ViewManager::sharedInstance()->show<NotEnoughGoldSilverPopUp>(
                    { .type = NotEnoughGoldSilverPopUp::kGoldType });
            } },
        // Last: nothing can take a fatal popup's place.
        { "style0-small-connection.png",
            [] { GenericPopUp::showServiceCallErrorPopUpWithErrorMessage("网络连接中断，请稍后再试"); } },
    };
    for (const Shot& shot : shots) {
        shot.open();
        ASSERT_TRUE(session().step("advance 0.5"));
        const fs::path file = folder / shot.file;
        ASSERT_TRUE(session().step("screenshot " + file.string())) << shot.file;
        // The size is the only check on the picture itself. A file that was never written fails
        // here too, because file_size throws.
        EXPECT_GT(fs::file_size(file), 10000u) << shot.file;
        // Only the shortage popup is closed here, or it would still be open in the last picture.
        ViewManager::sharedInstance()->closePopup(NotEnoughGoldSilverPopUp::kClassName);
    }
    // The last shot leaves its cause in static state. It is checked and then reset, or a later
    // test in the same process would start with an exit pending.
    EXPECT_EQ(GenericPopUp::exitOnDismiss(), FatalCause::ConnectionError);
    GenericPopUp::resetExitOnDismiss();
}

TEST_F(PopupScreenshotTest, AScriptAnswersTheGenericPopupByItsButtons)
{
    ASSERT_TRUE(session().runToReady());
    EXPECT_FALSE(session().step("popup-button main")); // nothing open
    SocialPopups::showChallengeSentPopUp();
    EXPECT_FALSE(session().step("popup-button left")); // not shown in a plain message
    ASSERT_TRUE(session().step("popup-button main"));
    EXPECT_FALSE(ViewManager::sharedInstance()->isPopupVisible(GenericPopUp::kClassName));
    // Answering a plain message must not end the game: no exit status has been set.
    EXPECT_FALSE(session().exitStatus());
    // A button name the step does not know fails the script instead of being passed over.
    EXPECT_FALSE(session().runScript("popup-button sideways\n").ok());
}

} // namespace
} // namespace tessaly::test
