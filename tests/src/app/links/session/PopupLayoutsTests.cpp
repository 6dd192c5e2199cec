// Every popup type of the started game's table, made as a name from data would make it, loads its
// layout on each device and has every outlet it declares bound: a layout that lost an outlet
// leaves a member null that only a player on that device would meet.
#include "app/GameRoot.h"
#include "app/GameSession.h"
#include "shell/BasePanel.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::test {
namespace {

class PopupLayouts : public GameSessionFixture, public ::testing::WithParamInterface<const char*> {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.device = GetParam();
        options.withGL = false;
        return options;
    }
};

TEST_P(PopupLayouts, EveryPopupTypeLoadsItsLayoutWithEveryOutletBound)
{
    ASSERT_TRUE(session().runToReady());
    tessaly::GameSession* game = session().root().session();
    ASSERT_NE(game, nullptr);
    const std::shared_ptr<ViewManager> views = game->shell().parts().viewManager;
    ASSERT_TRUE(views);

    const std::vector<std::string> names = views->popupClassNames();
    // A table that lost its rows would pass anything.
    EXPECT_GT(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const bool wasOpen = views->getPopupIfOpen(name) != nullptr;
        const std::shared_ptr<BasePanel> panel = views->getPopup(name);
        ASSERT_NE(panel, nullptr) << "made without data, it refused";
        // One that still reads its data only in initWithDict loads its layout there: made as a
        // name from data makes it, with none (it may refuse to show without, its outlets are bound).
        if (!panel->isViewLoaded() && panel->layoutName().empty())
            panel->initWithDict(Value());
        ASSERT_NE(panel->view(), nullptr);
        EXPECT_TRUE(panel->loadStatus().ok()) << panel->loadStatus().error();
        // "view" is the layout's root, which the panel takes when the layout does not name it.
        std::vector<std::string> unbound = panel->unboundOutlets();
        std::erase(unbound, "view");
        EXPECT_EQ(unbound, std::vector<std::string> {});
        if (!wasOpen)
            views->closePopup(name);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, PopupLayouts, ::testing::Values("ipad", "phone", "phone1x"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace tessaly::test
