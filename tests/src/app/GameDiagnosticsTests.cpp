// The game's diagnostics and sponsor screen beside the main view controller: the build overlay of
// developer builds outside production, the memory samples the render loop's frames take, and the
// sponsor screen fading in over the main view and out on "closesponsorpopup".

#include "app/GameDiagnostics.h"
#include "app/GameSponsors.h"
#include "app/GameViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "src/server/ScopedEnvironment.h"
#include "store/InterstialScreen.h"
#include "support/ManualClockFixture.h"
#include "support/TempHome.h"
#include "ui/Label.h"
#include "ui/ResourcePaths.h"
#include "ui/View.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class GameDiagnosticsTests : public ManualClockFixture {
protected:
    GameDiagnostics::Options options(bool developerBuild = true) const
    {
        return { m_home.home().cachesFolder(), GameViewController::kPhoneSceneScale, developerBuild };
    }

    TempHome m_home;
};

TEST_F(GameDiagnosticsTests, TheBuildOverlayShowsInDeveloperBuildsOutsideProductionWithTheIdentifierMasked)
{
    struct Case {
        const char* environment;
        bool developerBuild;
        bool shown;
    };
    // A player's build shows no overlay, whatever its environment.
    for (const Case& c : { Case { "local", true, true }, Case { "prod", true, false }, Case { "local", false, false },
             Case { "qa", false, false } }) {
        SCOPED_TRACE(std::string(c.environment) + (c.developerBuild ? " developer" : " release"));
        ScopedDevice device("0123456789abcdef0123456789abcdef");
        ScopedBundle bundle(Value::dictionary({ { "tsl_env", c.environment },
            { "CFBundleIdentifier", "com.tessaly.game" }, { "CFBundleVersion", "1.2.5" }, { "tsl_sprint", "7" } }));
        GameDiagnostics diagnostics(options(c.developerBuild));
        View mainView(Rect { 0, 0, 1024, 768 });
        diagnostics.displayBuildInformation(&mainView);
        EXPECT_EQ(diagnostics.getBuildInformation().has_value(), c.shown);
        ASSERT_EQ(diagnostics.buildInformationLabel() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(diagnostics.buildInformationLabel()->superview(), &mainView);
            const std::string text = diagnostics.getBuildInformation().value();
            EXPECT_NE(text.find("(local)"), std::string::npos);
            EXPECT_NE(text.find("AppVersion:1.2.5"), std::string::npos);
            EXPECT_NE(text.find("Sprint:7"), std::string::npos);
            EXPECT_NE(text.find("UDID:0123***"), std::string::npos);
            EXPECT_EQ(text.find("0123456789abcdef"), std::string::npos);
            EXPECT_NE(text.find("Memory:"), std::string::npos);
        }
    }
}

// The render loop's first frame puts the overlay up and later frames renew it; the memory sample
// kept for a crash report is taken every ten seconds, and the report's upload takes it along.
TEST_F(GameDiagnosticsTests, TheFirstFramePutsTheOverlayUpOnceAndTheMemoryIsSampledEveryTenSeconds)
{
    ScopedDevice device;
    ScopedBundle bundle(Value::dictionary({ { "tsl_env", "local" }, { "CFBundleIdentifier", "com.tessaly.game" } }));
    auto defaults = UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(GameDiagnostics::kMemoryStatusKey);
    GameDiagnostics diagnostics(options());
    View mainView(Rect { 0, 0, 1024, 768 });
    diagnostics.showBuildOverlay(1, &mainView);
    auto label = diagnostics.buildInformationLabel();
    ASSERT_NE(label, nullptr);
    diagnostics.showBuildOverlay(2, &mainView);
    EXPECT_EQ(diagnostics.buildInformationLabel(), label) << "the overlay is put up once, then only renewed";
    EXPECT_EQ(mainView.subviews().size(), 1u);

    diagnostics.sampleMemory(5);
    EXPECT_FALSE(defaults->stringForKey(GameDiagnostics::kMemoryStatusKey)) << "sampled before ten seconds";
    diagnostics.sampleMemory(10.5);
    EXPECT_TRUE(defaults->stringForKey(GameDiagnostics::kMemoryStatusKey));
    // The crash report's upload takes the sample with it, pending report or not.
    diagnostics.uploadCrashData();
    EXPECT_FALSE(defaults->stringForKey(GameDiagnostics::kMemoryStatusKey));
    diagnostics.sampleMemory(15);
    EXPECT_FALSE(defaults->stringForKey(GameDiagnostics::kMemoryStatusKey));
    diagnostics.sampleMemory(21);
    EXPECT_TRUE(defaults->stringForKey(GameDiagnostics::kMemoryStatusKey));
}

// The main view controller's sponsor screen: faded in over its view, faded out and dropped on
// "closesponsorpopup"; an ended game's controller shows none and hears no closing.
TEST_F(GameDiagnosticsTests, TheSponsorScreenFadesInOverTheMainViewAndOutOnItsClosing)
{
    const auto folders = ResourcePaths::folders();
    ResourcePaths::addFolder(TESSALY_RESOURCES_DIR);
    auto controller = std::make_shared<GameViewController>(std::weak_ptr<ViewManager>());
    GameViewController::Collaborators collaborators;
    collaborators.cachesFolder = m_home.home().cachesFolder();
    collaborators.sponsors = std::make_shared<GameSponsors>(controller);
    std::weak_ptr<GameSponsors> sponsors = collaborators.sponsors;
    controller->init(std::move(collaborators));
    auto mainView = controller->view();

    controller->loadSponsorPopup();
    auto screen = sponsors.lock()->sponsorScreen();
    ASSERT_NE(screen, nullptr);
    auto shown = screen->view();
    EXPECT_EQ(shown->superview(), mainView.get());
    EXPECT_EQ(shown->alpha(), 1);
    advance(GameSponsors::kSponsorFadeSeconds + 0.1);

    NotificationCenter::defaultCenter().post(InterstialScreen::kCloseSponsorPopup);
    EXPECT_EQ(sponsors.lock()->sponsorScreen(), nullptr);
    EXPECT_EQ(shown->alpha(), 0);
    EXPECT_EQ(shown->superview(), mainView.get()) << "removed only once faded out";
    advance(GameSponsors::kSponsorFadeSeconds + 0.1);
    EXPECT_EQ(shown->superview(), nullptr);

    controller->detachFromGame();
    EXPECT_TRUE(sponsors.expired()) << "the ended game's sponsor screen still hears its closing";
    controller->loadSponsorPopup();
    EXPECT_EQ(mainView->subviews().size(), 2u) << "the garden and the splash only";
    ResourcePaths::setFolders(folders);
}

} // namespace
} // namespace tessaly::test
