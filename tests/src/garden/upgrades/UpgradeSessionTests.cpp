#include "support/GameSession.h"

#include "foundation/StringUtils.h"
#include "garden/hud/UpgradeBuildingPopUp.h"
#include "server/actionInterface/ActionManager.h"
#include "server/boot/HOGLoadBootstrapDataAction.h"
#include "server/player/UserModel.h"
#include "server/vo/MuseumDecorationVO.h"
#include "shell/ViewManager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

class UpgradeSession : public GameSessionFixture {
protected:
    // Every "upgrade" member of the state lines printed so far, in order.
    std::vector<Json> upgradeStates() const
    {
        std::vector<Json> states;
        std::istringstream lines(const_cast<UpgradeSession*>(this)->session().output());
        for (std::string line; std::getline(lines, line);) {
            auto parsed = Json::parse(line, nullptr, false);
            if (parsed.is_object() && parsed.contains("upgrade"))
                states.push_back(parsed["upgrade"]);
        }
        return states;
    }
    // The server's record of the demo pavilion (mdid 1) and the player.
    Json serverPavilion()
    {
        auto state = session().server().playerState();
        if (!state)
            return Json();
        for (const Json& piece : (*state)["museum_decorations"])
            if (piece["mdid"] == 1)
                return piece;
        return Json();
    }
    Json serverUser()
    {
        auto state = session().server().playerState();
        return state ? (*state)["user"] : Json();
    }
};

// The placed pavilion at stage 1: a brick bought for silver, then the instant upgrade for the
// popup's amount of gold; the server keeps stage 2. A tampered price is refused and moves nothing.
TEST_F(UpgradeSession, ThePavilionIsUpgradedForThePopupsAmountAndAChangedPriceIsRefused)
{
    auto outcome = session().runScript("start\n"
                                       "wait notification system_ready\nclose-start-popups\n"
                                       "advance 2\n"
                                       "force-upgrade 1201\n"
                                       "state upgrade\n"
                                       "upgrade buy 1 silver\n"
                                       "state upgrade\n");
    ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    auto states = upgradeStates();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["stage"], 1);
    ASSERT_EQ(states[0]["rows"].size(), 3u);
    EXPECT_EQ(states[0]["rows"][0]["material"], "1602");
    EXPECT_EQ(states[0]["rows"][0]["count"], "1 / 3");
    EXPECT_EQ(states[0]["rows"][0]["controls"], Json::array({ "buySilver", "buyGold" }));
    EXPECT_EQ(states[0]["rows"][1]["count"], "0 / 2");
    EXPECT_EQ(states[0]["rows"][2]["controls"], Json::array({ "ask" }));
    EXPECT_EQ(states[0]["amount"], 4);
    EXPECT_EQ(states[1]["rows"][0]["count"], "2 / 3");
    EXPECT_EQ(states[1]["amount"], 3);
    EXPECT_EQ(states[1]["button"], "upgradeInstant");
    auto user = UserModel::shared();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->ingameCash(), 5000 - 80);
    const int goldBefore = user->realCash();

    // A price the popup did not show is refused, and nothing moves.
    auto popup = std::dynamic_pointer_cast<UpgradeBuildingPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(UpgradeBuildingPopUp::kClassName));
    ASSERT_NE(popup, nullptr);
    popup->m_purchaseAmount = 2;
    ASSERT_TRUE(session().step("upgrade send"));
    EXPECT_NE(ViewManager::sharedInstance()->getPopupIfOpen(UpgradeBuildingPopUp::kClassName), nullptr);
    EXPECT_EQ(serverPavilion()["cur_stage"], "1");
    EXPECT_EQ(serverUser()["real_cash"], std::to_string(goldBefore));

    popup->refreshPopUp();
    // The player reads the refusal before tapping again: a tap right after the first one would be
    // that one's double tap.
    ASSERT_TRUE(session().step("advance 1"));
    ASSERT_TRUE(session().step("upgrade send"));
    ASSERT_TRUE(session().step("advance 3"));
    ASSERT_TRUE(session().step("state upgrade"));
    EXPECT_EQ(user->realCash(), goldBefore - 3);
    EXPECT_EQ(upgradeStates().back()["open"], false);
    auto sent = session().server().requestsFor("museum.upgradeStage");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->size(), 2u);
    EXPECT_NE(sent->back().dump().find("\"money_charged\":\"3\""), std::string::npos) << sent->back().dump();
    EXPECT_EQ(serverPavilion()["cur_stage"], "2");
    // The stage's reputation raises the highest reputation too, which opens scenes.
    const auto count = [](const Json& value) {
        return value.is_string() ? std::stoll(value.get<std::string>()) : value.get<std::int64_t>();
    };
    EXPECT_GT(count(serverUser()["reputation"]), 30);
    EXPECT_EQ(count(serverUser()["max_reputation"]), count(serverUser()["reputation"]));
    // The next "bootstrap.load" carries stage 2: the player's pieces are decoded anew from it.
    struct Heard : ActionManagerDelegate {
        void executionCompletedWithActionId(int, const Value&) override { done = true; }
        bool done = false;
    };
    auto heard = std::make_shared<Heard>();
    ActionManager::sharedInstance()->executeActionId(90001, HOGLoadBootstrapDataAction::kClassName, heard, Value());
    ASSERT_TRUE(session().context().waitUntil([&] { return heard->done; }, 30, "bootstrap.load"));
    std::int32_t stage = -1;
    for (const auto& piece : user->museumDecorations().value_or(UserModel::DecorationList {})) {
        if (piece && piece->mdid == 1 && piece != popup->currentBuilding)
            stage = piece->cur_stage;
    }
    EXPECT_EQ(stage, 2);
}

} // namespace
} // namespace tessaly::test
