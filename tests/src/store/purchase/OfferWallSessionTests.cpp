// The store's free-gold tab in the whole client against the local server: the offer wall's
// offers, one completed by a finger, its gold paid once on the server and shown in the bars.
#include "support/GameSession.h"

#include "garden/hud/ISOTopHudController.h"
#include "server/player/UserModel.h"
#include "services/OfferWallClient.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

class OfferWallSession : public GameSessionFixture {
protected:
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    // The player's gold as the server keeps it (the record keeps most counts as text).
    std::int64_t serverGold()
    {
        auto state = server().playerState();
        if (!state)
            return -1;
        const auto& cash = (*state)["user"]["real_cash"];
        return cash.is_string() ? std::stoll(cash.get<std::string>()) : cash.get<std::int64_t>();
    }
};

TEST_F(OfferWallSession, AnOfferCompletedOnTheWallPaysItsGoldOnceAndTheBarsShowIt)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
        "tap id:topHud.goldButton\nadvance 1\ntap id:store.tab.freeButton\n"
        "wait view id:offerWall.complete-wall_survey within 10\nadvance 0.5\n");
    EXPECT_EQ(OfferWallClient::sharedClient().offersShown(), 3);
    const std::int64_t before = UserModel::shared()->realCash();
    ASSERT_EQ(serverGold(), before);
    run("tap id:offerWall.complete-wall_survey\nadvance 2\n");
    EXPECT_EQ(UserModel::shared()->realCash(), before + 5);
    EXPECT_EQ(ISOTopHudController::sharedInstance()->goldText->text(), std::to_string(before + 5));
    EXPECT_EQ(serverGold(), before + 5);
    // Completed, the offer's button takes no second finger; asked again, the store pays nothing.
    auto* done = dynamic_cast<Button*>(OfferWallClient::sharedClient().sharedView()->viewWithAccessibilityIdentifier(
        "offerWall.complete-wall_survey"));
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->isEnabled());
    OfferWallClient::sharedClient().completeOffer("wall_survey");
    run("advance 2\n");
    EXPECT_EQ(serverGold(), before + 5);
    EXPECT_EQ(UserModel::shared()->realCash(), before + 5);
}

} // namespace
} // namespace tessaly::test
