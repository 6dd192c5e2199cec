// The neighbours tab's search.
#include "SocialPopUpFixture.h"

#include "amf/KeyedDecoder.h"
#include "server/player/UserModel.h"
#include "server/vo/SimpleUserVO.h"
#include "social/NeighborVO.h"
#include "social/NeighborViewController.h"
#include "social/SocialCellView.h"
#include "social/UserPool.h"
#include "social/network/KIV.h"
#include "social/network/KIVUser.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <map>

namespace tessaly::test {
namespace {

// Two helpers carry the tests: neighbour builds a model row and, given a network ID, the matching
// network user in the shared pool; shown turns the controller's filtered list back into user IDs,
// so one comparison checks both which rows are left and their order.
class NeighbourSearch : public SocialPopUpFixture {
protected:
    static std::shared_ptr<NeighborVO> neighbour(const char* uid, const char* garden, const char* playId,
        const char* networkId = nullptr, const char* first = "", const char* last = "")
    {
        auto n = std::make_shared<NeighborVO>();
        n->userId = uid;
        n->garden_name = garden;
        n->playId = playId;
        // The row itself gets no first or last name here. Its sn_id equals the pool user's userID,
        // and that link is how a search reaches the names; with a null networkId the row has just
        // its garden name and play ID to be found by.
        if (networkId) {
            n->sn_id = networkId;
            n->sn_type = "fbm";
            auto person = std::make_shared<KIVUser>();
            person->userID = networkId;
            person->associatedProvider = KIV::kFacebook;
            person->firstName = first;
            person->lastName = last;
            UserPool::sharedInstance()->addKIVUser(person);
        }
        return n;
    }
    static std::vector<std::string> shown(const NeighborViewController& screen)
    {
        std::vector<std::string> out;
        // A row without a user ID reads as "?", so it turns up as a wrong entry in the comparison
        // rather than being dropped.
        for (const auto& n : screen.shownNeighbours())
            out.push_back(n->userId.value_or("?"));
        return out;
    }
};

// Prefixes of network names (people the pool knows), garden names and play IDs, case ignored; a
// text inside a name finds nothing; the empty text brings back the model's order.
TEST_F(NeighbourSearch, APrefixOfANameFindsTheRow)
{
    auto unknown = neighbour("4", "Oak", "TS4");
    unknown->firstName = "Rosa"; // not a network name the pool knows: not searched
    FriendModel::sharedInstance()->setNeighborList(
        { neighbour("1", "Rose Court", "TS1"), neighbour("2", "竹林小筑", "TS2", "fb2", "Robert", "Lane"),
            neighbour("3", "Pond", "Roam7"), unknown, neighbour("0", "Nobody", "TS0") });
    auto screen = open(tab(2))->neighborViewController;
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* text;
        std::vector<std::string> shown;
    };
    // For "ro", Rose Court matches by garden, Robert by the pool's first name and Roam7 by play
    // ID, so each source gives one row. "lan" is the start of a last name, "竹" is one character of
    // several bytes, and "ose" and "obert" sit inside names that "ro" did find.
    const Case cases[] = {
        { "ro", { "1", "2", "3" } },
        { "RO", { "1", "2", "3" } },
        { "lan", { "2" } },
        { "竹", { "2" } },
        { "ts4", { "4" } },
        { "ose", {} },
        { "obert", {} },
        { "rosa", {} },
        { "", { "1", "2", "3", "4", "0" } },
    };
    for (const Case& c : cases) {
        // Each text is looked up in the whole list, not in the last result: "ts4" must find row 4
        // straight after "竹" has left only row 2.
        screen->updateSearchArray(c.text);
        EXPECT_EQ(shown(*screen), c.shown) << c.text;
    }
}

// Every neighbour row offers a visit; a gift only to a real player, never to the "0" stand-in.
TEST_F(NeighbourSearch, TheEmptyNeighbourRowHasNoGiftButton)
{
    FriendModel::sharedInstance()->setNeighborList(
        { neighbour("1", "Rose Court", "TS1"), neighbour("0", "Nobody", "TS0") });
    auto screen = open(tab(2))->neighborViewController;
    ASSERT_NE(screen, nullptr);
    std::map<std::string, bool> giftShown;
    const auto& rows = screen->rows();
    screen->neighborTable->reloadData();
    screen->neighborTable->layoutSubviews();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The table mixes several kinds of row. The loop counter is the table's row number, while
        // rows[i].index counts within the shown neighbours, so the two must not be swapped.
        if (rows[i].kind != NeighborViewController::kNeighbourRow)
            continue;
        auto cell = std::dynamic_pointer_cast<SocialCellView>(
            screen->neighborTable->cellForRowAtIndexPath(IndexPath::forRow(int(i))));
        ASSERT_NE(cell, nullptr) << i;
        ASSERT_NE(cell->giftButton, nullptr);
        const auto& vo = screen->shownNeighbours().at(rows[i].index);
        giftShown[vo->userId.value_or("?")] = !cell->giftButton->isHidden();
    }
    // Comparing the whole map also fails when a neighbour's row is absent, which a check inside
    // the loop would let pass.
    EXPECT_EQ(giftShown, (std::map<std::string, bool> { { "0", false }, { "1", true } }));
}

// The player's short record: what the user model copies, and what it does not.
TEST_F(NeighbourSearch, TheShortUserRecordCopiesAllButPhotoMaximumAndCredit)
{
    auto player = UserModel::shared();
    ASSERT_NE(player, nullptr);
    // Set apart from the record's 99, so that a copied maximum would show as 99 instead of 26.
    player->setMaxEnergy(26);
    // "xp" is a number in the base record; the counters are decimal texts.
    SimpleUserVO record(KeyedDecoder(Value::dictionary({ { "uid", "u1" }, { "play_id", "TS9" }, { "profile_pic_id", 3 },
        { "garden_name", "晨曦" }, { "xp", 350 }, { "energy", "12" }, { "max_energy", "99" }, { "energy_cans", "4" },
        { "ingame_cash", "700" }, { "real_cash", "8" }, { "flash", "5" }, { "photo", "6" }, { "thermometer", "7" },
        { "goggles", "9" }, { "sn_credit_balance", 40 } })));
    // The three the model leaves alone still reach the record.
    EXPECT_EQ(record.max_energy, "99");
    EXPECT_EQ(record.photo, "6");
    EXPECT_EQ(record.sn_credit_balance, 40);
    player->setSimpleUserVO(record);
    struct Copied {
        const char* name;
        long long got, want;
    };
    // The values are read as the table is built, so it has to come after setSimpleUserVO. Texts
    // such as "12" are expected as the number 12.
    const Copied copied[] = {
        { "xp", player->xp(), 350 },
        { "energy", player->energy(), 12 },
        { "max_energy not copied", player->maxEnergy(), 26 },
        { "energy_cans", player->energyCans(), 4 },
        { "ingame_cash", player->ingameCash(), 700 },
        { "real_cash", player->realCash(), 8 },
        { "flash", player->flash(), 5 },
        { "thermometer", player->thermometer(), 7 },
        { "goggles", player->goggles(), 9 },
        { "profile_pic_id", player->profile_pic_id(), 3 },
    };
    for (const Copied& c : copied)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(player->playID(), "TS9");
    EXPECT_EQ(player->userId(), "u1");
    EXPECT_EQ(player->gardenName(), "晨曦");
}

} // namespace
} // namespace tessaly::test
