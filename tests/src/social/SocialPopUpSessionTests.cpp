// The social popup in the whole client against the local server.
#include "support/GameSession.h"

#include "foundation/StringUtils.h"
#include "server/player/UserModel.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/effects/AwardEffect.h"
#include "social/FriendModel.h"
#include "social/SocialManager.h"
#include "social/SocialPopUp.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::test {
namespace {

class SocialPopUpSession : public GameSessionFixture {
protected:
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    std::size_t calls(std::string_view command)
    {
        auto logged = server().requestsFor(command);
        return logged ? logged->size() : 0;
    }
};

// A neighbour request and a gift answered on the messages tab: the server takes both, and the
// inbox asked again on closing counts two messages fewer.
TEST_F(SocialPopUpSession, AnsweringANeighbourRequestAndAGiftLowersTheBadge)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\nforce-social open 1\n"
        "wait state social.popup.rows.requests 2 within 20\n");
    auto friends = FriendModel::sharedInstance();
    const int before = friends->getMessagesCount();
    ASSERT_GT(before, 2);
    const std::size_t loads = calls("requests.get");
    run("social row requests 0 accept\nwait state social.manager.pendingAnswers 0 within 20\n"
        "social row gifts 1 accept\nwait state social.manager.pendingAnswers 0 within 20\n");
    EXPECT_EQ(calls("requests.accept"), 2u);
    // The gift accepted says what came, over the popup, without taking the finger's next tap.
    const AwardEffect* notice = nullptr;
    for (const auto& view : ViewManager::sharedInstance()->popupLayer()->subviews())
        if (auto effect = dynamic_cast<const AwardEffect*>(view.get()))
            notice = effect;
    ASSERT_NE(notice, nullptr) << "no word of the gift received";
    EXPECT_EQ(notice->topString, BasePanel::panelText(1, "GiftReceived"));
    EXPECT_TRUE(notice->topString == "收到礼物" || notice->topString == "收到禮物") << notice->topString;
    EXPECT_FALSE(notice->middleString.empty());
    run("tap socialDone\nwait state social.popup.open false within 20\nadvance 1\n");
    EXPECT_GT(calls("requests.get"), loads);
    run("wait state social.popup.badge " + std::to_string(before - 2) + " within 30\n");
    EXPECT_EQ(friends->getMessagesCount(), before - 2);
    // Opening anew forgets the answers sent before.
    EXPECT_TRUE(SocialManager::sharedInstance()->m_isRequestProccessed);
    run("force-social open 2\n");
    EXPECT_FALSE(SocialManager::sharedInstance()->m_isRequestProccessed);
}

// The neighbour's "体力 +5" accepted by a finger on the messages tab is what it says: five energy,
// given by the server and shown as its reply brings it, with the word of what came; no energy can.
TEST_F(SocialPopUpSession, AnEnergyGiftGivesItsFiveEnergyThroughTheServer)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\nledger before\n"
        "tap id:bottomHud.messageButton\nwait state social.popup.rows.gifts 3 within 20\nadvance 1\n");
    auto player = UserModel::shared();
    const std::int32_t energy = player->energy(), cans = player->energyCans();
    auto held = [&](const char* key) {
        auto state = server().playerState();
        return state ? std::stoll((*state)["user"][key].get<std::string>()) : -1;
    };
    ASSERT_EQ(held("energy"), energy);
    const auto gifts = FriendModel::sharedInstance()->giftsList();
    ASSERT_GT(gifts.size(), 1u);
    ASSERT_EQ(stringValueOf(gifts[1]["gift_type"]), "3");
    ASSERT_EQ(stringValueOf(gifts[1]["gift_id"]), "1");

    run("social row gifts 1 accept\nwait state social.manager.pendingAnswers 0 within 20\nadvance 1\n");
    EXPECT_EQ(held("energy"), energy + 5);
    EXPECT_EQ(player->energy(), energy + 5);
    EXPECT_EQ(held("energy_cans"), cans) << "no can on the server";
    EXPECT_EQ(player->energyCans(), cans) << "no can on the device";
    const AwardEffect* notice = nullptr;
    for (const auto& view : ViewManager::sharedInstance()->popupLayer()->subviews())
        if (auto effect = dynamic_cast<const AwardEffect*>(view.get()))
            notice = effect;
    ASSERT_NE(notice, nullptr) << "no word of the gift received";
    EXPECT_NE(notice->middleString.find("+5"), std::string::npos) << notice->middleString;
    EXPECT_EQ(notice->middleString.find("Energy"), std::string::npos) << "in the edition's words";
    run("tap socialDone\nwait state social.popup.open false within 20\nadvance 1\nledger after\n");
}

// The player's own row among the neighbours has no visit at home. Should the list be opened in a
// neighbour's garden (the bottom bar offers no social button there), the row takes the player home
// as the back button does, and never asks the server for a neighbour's garden under the player's
// own id.
TEST_F(SocialPopUpSession, TheOwnRowVisitsNothingAtHomeAndGoesHomeFromANeighbour)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\n"
        "tap id:bottomHud.socialButton\nadvance 1\nsocial tab 2\nadvance 1\n");
    const auto atHome = session().runScript("social row neighbours 0 visit\n");
    EXPECT_FALSE(atHome.ok()) << "the own row's visit answered a finger at home";
    run("social row neighbours 1 visit\nwait state visit.ownership 60002 within 20\nadvance 1\n"
        "close-start-popups\nadvance 1\nforce-social open 2\nadvance 1\n");
    const std::size_t loads = calls("museum.load");
    run("social row neighbours 0 visit\nwait state visit.ownership 60001 within 20\nadvance 1\n");
    EXPECT_EQ(FriendModel::sharedInstance()->gardenOwnershipState(), FriendModel::kOwnGarden);
    EXPECT_EQ(calls("museum.load"), loads) << "the way home asked for a neighbour's garden";
}

} // namespace
} // namespace tessaly::test
