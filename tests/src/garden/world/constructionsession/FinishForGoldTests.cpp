#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

// The demo's pagoda (300 s from 1300000000) with its construction popover up, finished for gold
// through the finish-all offer opened without the popover (as a purchase from the drawer opens
// it): the finished pagoda's clock stands still, and the popover goes with it instead of staying
// on the garden with its frozen time.
class FinishForGold : public GameSessionFixture {
protected:
    DevServerOptions serverOptions() const override
    {
        DevServerOptions options;
        options.serverTime = 1300000100;
        return options;
    }
};

TEST_F(FinishForGold, TheConstructionPopoverGoesWithTheFinishedBuilding)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                                       "garden-tap 7 2\nwait view id:constructionButton within 2\nadvance 1.5\n"
                                       "finish-all-offer\nwait view layout:CompleteAllConstructionPopup within 2\n"
                                       "tap layout:CompleteAllConstructionPopup/id:submitButton\n"
                                       "wait notification activateIsoLayer within 20\nadvance 1.5\n"
                                       "expect no-view id:constructionButton\nledger paid\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
}

} // namespace
} // namespace tessaly::test
