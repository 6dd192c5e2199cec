// Gifts in the whole client against the local server.
#include "support/GameSession.h"

#include "server/actionInterface/ActionManager.h"
#include "shell/ViewManager.h"
#include "social/AllNeighborsView.h"
#include "social/GiftActions.h"
#include "social/GiftManager.h"
#include "social/GiftVO.h"
#include "social/GiftViewController.h"
#include "social/NeighborTileView.h"
#include "social/SocialPopUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace tessaly::test {
namespace {

class ReplyKeeper : public ActionManagerDelegate {
public:
    void executionCompletedWithActionId(int, const Value& object) override { reply = object; }
    bool executionFailedWithActionId(int, const Value& object) override
    {
        reply = object;
        return true;
    }
    std::optional<Value> reply;
};

class GiftSession : public GameSessionFixture {
protected:
    void run(const std::string& script)
    {
        auto outcome = session().runScript(script);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << session().output();
    }
    // The neighbours the open gift tab's picker offers.
    static std::vector<std::string> offered()
    {
        std::vector<std::string> out;
        auto popup = std::dynamic_pointer_cast<SocialPopUp>(
            ViewManager::sharedInstance()->getPopupIfOpen(SocialPopUp::kClassName));
        if (popup && popup->giftViewController && popup->giftViewController->allNeighborsView)
            for (const auto& tile : popup->giftViewController->allNeighborsView->neighbors())
                out.push_back(tile->userId);
        return out;
    }
    static std::vector<std::string> receivers(const Value& reply)
    {
        std::vector<std::string> out;
        for (const Value& r : reply["payload"]["recievers"].items())
            out.push_back(r.asString());
        return out;
    }
};

// A gift to two neighbours: the server names both, they are used and stamped; the same day they
// stay out of the picker and a send naming them is refused for them; a day later they are back.
TEST_F(GiftSession, AGiftKeepsItsReceiversOutOfThePickerForADay)
{
    run("start\nwait notification system_ready\nclose-start-popups\nadvance 2\nserver clock 1800000000\n"
        "force-social open 8\nwait state gifts.open true within 20\nadvance 1\n"
        "gifts pick 1\ngifts neighbour 10002\ngifts neighbour 10003\n"
        "wait state gifts.sendEnabled true within 5\ngifts send\nadvance 0.5\n");
    auto sent = server().requestsFor("gift.send");
    ASSERT_TRUE(sent.ok());
    ASSERT_EQ(sent->size(), 1u);
    const auto& arguments = sent->front()["arguments"];
    EXPECT_EQ(arguments[0], nlohmann::json::array({ "10002", "10003" }));
    EXPECT_EQ(arguments[1]["gift_id"], 1);
    auto stamps = GiftStamps::load();
    ASSERT_TRUE(stamps);
    EXPECT_TRUE(stamps->contains("10002"));
    EXPECT_TRUE(stamps->contains("10003"));
    run("wait state gifts.sendEnabled false within 5\n");

    // Reopened the same day: both left out; a send naming them anyway reaches neither.
    run("tap id:giftSentOk\nsocial tab 2\nsocial tab 8\nwait state gifts.open true within 10\n");
    auto sameDay = offered();
    EXPECT_EQ(std::count(sameDay.begin(), sameDay.end(), "10002"), 0);
    EXPECT_EQ(std::count(sameDay.begin(), sameDay.end(), "10003"), 0);
    EXPECT_FALSE(sameDay.empty());
    ReplyKeeper keeper;
    auto delegate = std::shared_ptr<ReplyKeeper>(&keeper, [](ReplyKeeper*) {});
    auto gift = GiftManager::sharedInstance()->unLockedGiftArray().at(0);
    ActionManager::sharedInstance()->execute<SendGiftAction>(GiftManager::kSendGiftActionId, delegate,
        { .neighbours = Value::array({ Value("10002"), Value("10003") }), .gift = gift->wrapped() });
    run("advance 1\n");
    ASSERT_TRUE(keeper.reply);
    EXPECT_TRUE(receivers(*keeper.reply).empty());

    // A day later the server takes both again, and the picker offers both.
    run("server clock 1800086400\n");
    keeper.reply.reset();
    ActionManager::sharedInstance()->execute<SendGiftAction>(GiftManager::kSendGiftActionId, delegate,
        { .neighbours = Value::array({ Value("10002"), Value("10003") }), .gift = gift->wrapped() });
    run("advance 1\nsocial tab 2\nsocial tab 8\nwait state gifts.open true within 10\n");
    ASSERT_TRUE(keeper.reply);
    EXPECT_EQ(receivers(*keeper.reply), (std::vector<std::string> { "10002", "10003" }));
    auto nextDay = offered();
    EXPECT_EQ(std::count(nextDay.begin(), nextDay.end(), "10002"), 1);
    EXPECT_EQ(std::count(nextDay.begin(), nextDay.end(), "10003"), 1);
}

} // namespace
} // namespace tessaly::test
