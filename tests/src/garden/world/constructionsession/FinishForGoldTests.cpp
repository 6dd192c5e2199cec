#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

// A pavilion bought with the server's clock held, its construction popover up, finished for gold
// through the finish-all offer opened without the popover (as a purchase from the drawer opens
// it): the finished pavilion's clock stands still, and the popover goes with it instead of staying
// on the garden with its frozen time.
class FinishForGold : public GameSessionFixture { };

TEST_F(FinishForGold, TheConstructionPopoverGoesWithTheFinishedBuilding)
{
    auto outcome = session().runScript("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
                                       "server clock 1300000000\nforce-garden-mode create 1201\nadvance 1\n"
                                       "garden-drag preview 7 7\ngarden-press placement.acceptButton\n"
                                       "wait notification activateIsoLayer within 20\nadvance 0.5\n"
                                       "garden-press placement.cancelButton\nadvance 1\ngarden-press bar.homeButton\n"
                                       "advance 1\ngarden-tap 7 7\nwait view id:constructionButton within 2\n"
                                       "advance 1.5\n"
                                       "finish-all-offer\nwait view layout:CompleteAllConstructionPopup within 2\n"
                                       "tap layout:CompleteAllConstructionPopup/id:submitButton\n"
                                       "wait notification activateIsoLayer within 20\nadvance 1.5\n"
                                       "expect no-view id:constructionButton\nledger paid\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
}

} // namespace
} // namespace tessaly::test
