// Replies whose figures no server of the game can mean: the purchase's reply (energy bought for
// gold), the bootstrap's level table and the player's record. Each is refused at the reply's door
// through the path a malformed record takes, and the player keeps what it had.
#include "server/boot/HOGLoadBootstrapDataAction.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "server/player/UserInfoAction.h"
#include "src/server/player/PlayerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaly::test {
namespace {

// The tests here count what the delegate heard and do not compare this id.
constexpr int kBuyId = 7101;

// Starts each test with a player in a known, valid state, so that a refused reply can be
// recognised by nothing having moved.
class HostileReplyFigures : public PlayerFixture {
protected:
    HostileReplyFigures()
    {
        // The table goes in before the experience that is read against it. 265 lies between 250
        // and 450, which makes level 3, and the energy maximum of 26 set below is that level's
        // own.
        useLevels({ { 1, 0, 22 }, { 2, 100, 24 }, { 3, 250, 26 }, { 4, 450, 28 }, { 5, 1000, 30 }, { 6, 1500, 32 } });
        player()->setXp(265);
        player()->setMaxEnergy(26);
        player()->setEnergy(20);
        player()->setIngameCash(4900);
        player()->setRealCash(50);
        // Setting up the player may itself queue something, and the tests take an empty queue to
        // mean that the reply caused no popup.
        m_screens->queued.clear();
    }

    // The defaulted comparison covers all six figures, so a field added here is checked by the
    // tests without further change.
    struct Held {
        std::int32_t xp, level, energy, maxEnergy, silver, gold;
        bool operator==(const Held&) const = default;
    };
    // The fixture's player() is not const, hence the cast; only getters are called through it.
    Held held() const
    {
        auto p = const_cast<HostileReplyFigures*>(this)->player();
        return { p->xp(), p->level(), p->energy(), p->maxEnergy(), p->ingameCash(), p->realCash() };
    }
};

// The list only refers to its entries, which live as long as the local table it is written in. A
// copy kept beyond that table would point at entries that are gone.
struct FigureReply {
    const char* name;
    std::initializer_list<Dictionary::Entry> members;
};

// One bad figure refuses the reply as a whole. In the second case energy 26 would be fine by
// itself, yet it must stay at 20 because the gold beside it is -1000. Experience 1500 is a valid
// figure too, but it would lift the player from level 3 to level 6 in one purchase.
TEST_F(HostileReplyFigures, APurchasesReplyWithFiguresNoServerMeansIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FigureReply cases[] = {
        { "energy -1000 of a maximum of -1000", { { "energy", -1000 }, { "max_energy", -1000 } } },
        { "gold -1000", { { "real_cash", -1000 }, { "energy", 26 } } },
        { "silver -1000", { { "ingame_cash", -1000 } } },
        { "energy 2^31-1 over a maximum of 26", { { "energy", 2147483647 }, { "max_energy", 26 } } },
        { "a maximum of energy of 0", { { "max_energy", 0 } } },
        { "experience that jumps to the last level", { { "xp", 1500 } } },
        { "experience below 0", { { "xp", -5 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew in each round, so the comparison is with the state just before this reply.
        const Held before = held();
        auto delegate = std::make_shared<HeardDelegate>(true);
        run(kBuyId, HOGShopBuyItemDataAction::kClassName, delegate, Value::dictionary({ { "kind", "5" } }));
        Dictionary members(c.members);
        answer(heldCall("shop.buyItems"), { { "dataVO", Value::object("ShopVO", members) } });
        EXPECT_TRUE(delegate->completed.empty());
        ASSERT_EQ(delegate->failed.size(), 1u) << "the caller hears of a failure, as for a malformed record";
        EXPECT_TRUE(held() == before) << "nothing of the reply is taken";
        EXPECT_TRUE(m_screens->queued.empty()) << "no level-up popup";
    }

    // NaN is no figure: the field counts as not sent, never as 0, and the rest of the reply stands.
    auto delegate = std::make_shared<HeardDelegate>(true);
    run(kBuyId, HOGShopBuyItemDataAction::kClassName, delegate, Value::dictionary({ { "kind", "5" } }));
    // Gold falls from 50 to 40 while energy stays at 20, which shows that the reply was taken and
    // only the one field passed over.
    answer(heldCall("shop.buyItems"),
        { { "dataVO", Value::object("ShopVO", Dictionary({ { "energy", nan }, { "real_cash", 40 } })) } });
    ASSERT_EQ(delegate->completed.size(), 1u);
    EXPECT_EQ(player()->energy(), 20);
    EXPECT_EQ(player()->realCash(), 40);

    // A purchase that crosses one level is the game's own.
    run(kBuyId, HOGShopBuyItemDataAction::kClassName, delegate, Value::dictionary({ { "kind", "5" } }));
    // 460 is past the 450 of level 4 and short of the 1000 of level 5, so the player climbs a
    // single level. The delegate is the one from the purchase before, which is why two completions
    // are expected.
    answer(heldCall("shop.buyItems"), { { "dataVO", Value::object("ShopVO", Dictionary({ { "xp", 460 } })) } });
    ASSERT_EQ(delegate->completed.size(), 2u);
    EXPECT_EQ(player()->level(), 4);
}

// The level is a Value so that a row can carry text such as 1x as well as a number.
Value levelRow(Value level, const char* required, const char* energy)
{
    return Value::object("LevelDefinitionVO",
        Dictionary({ { "level", std::move(level) }, { "required_xp", required }, { "max_energy", energy } }));
}

// Each table breaks one rule: levels run 1, 2, 3 without a gap, required experience does not fall
// from row to row, the energy maximum is not negative, and a level reads as a number.
TEST_F(HostileReplyFigures, ABootstrapWhoseLevelTableTheGameCannotShowFailsToLoad)
{
    const std::pair<const char*, Value> tables[] = {
        { "a level 2147483647",
            Value::array({ levelRow(1, "0", "22"), levelRow(2, "100", "24"), levelRow(2147483647, "250", "26") }) },
        { "levels out of order", Value::array({ levelRow(1, "0", "22"), levelRow(3, "100", "24") }) },
        { "experience falling",
            Value::array({ levelRow(1, "0", "22"), levelRow(2, "100", "24"), levelRow(3, "50", "26") }) },
        { "a maximum of energy of -1000", Value::array({ levelRow(1, "0", "-1000") }) },
        { "a level as text that is no figure", Value::array({ levelRow("1x", "0", "22") }) },
    };
    // The fixture's table has six rows and the refused ones have at most three, so a replaced
    // table would show in the size.
    const std::size_t rows = game()->levelDefinitionArray.size();
    for (const auto& [name, levels] : tables) {
        SCOPED_TRACE(name);
        auto delegate = std::make_shared<HeardDelegate>();
        // The recorder is not cleared between rounds, so the check is for one popup more than
        // before.
        const std::size_t failedPopups = m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed);
        run(HOGLoadBootstrapDataAction::kStartupActionId, HOGLoadBootstrapDataAction::kClassName, delegate, Value());
        answer(heldCall("bootstrap.load"),
            { { "dataVO",
                Value::object("BootstrapVO",
                    Dictionary({ { "levels", levels },
                        { "user", Value::object("UserVO", Dictionary({ { "uid", "10001" }, { "xp", 260 } })) } })) } });
        EXPECT_TRUE(delegate->completed.empty());
        EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), failedPopups + 1)
            << "the start says the load failed";
        EXPECT_EQ(game()->levelDefinitionArray.size(), rows) << "the table in place is kept";
        EXPECT_EQ(player()->level(), 3);
    }
}

// A start whose player record carries figures the game would not take fails to load with the
// game's data-load message: the player never starts on a figure the server did not send (energy
// 1,000,000 was shown as 0, under the popup for too little energy). Figures within range load.
TEST_F(HostileReplyFigures, ABootstrapWhosePlayerFiguresAreRefusedFailsToLoad)
{
    struct Case {
        const char* name;
        std::initializer_list<Dictionary::Entry> figures;
        bool loads;
    };
    // The bad figures come as numbers and as text, since both forms are read. The last case shows
    // that a maximum far above the 26 in the level 3 row loads: the record's own maximum stands.
    const Case cases[] = {
        { "energy and its maximum 1,000,000", { { "energy", 1000000 }, { "max_energy", 1000000 } }, false },
        { "energy 1,000,000 as text", { { "energy", "1000000" }, { "max_energy", "30" } }, false },
        { "gold below 0", { { "real_cash", -5 } }, false },
        { "silver as no figure", { { "ingame_cash", "12x" } }, false },
        { "energy and its maximum 9,999", { { "energy", 9999 }, { "max_energy", 9999 } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Held before = held();
        auto delegate = std::make_shared<HeardDelegate>();
        const std::size_t failedPopups = m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed);
        // Experience 260 differs from the 265 the player has, so even a record taken only in part
        // would show up in the comparison below. The case that loads changes the player's figures
        // and therefore comes last.
        Dictionary user({ { "uid", "10001" }, { "xp", 260 } });
        for (const auto& [key, value] : c.figures)
            user.set(key, value);
        run(HOGLoadBootstrapDataAction::kStartupActionId, HOGLoadBootstrapDataAction::kClassName, delegate, Value());
        answer(heldCall("bootstrap.load"),
            { { "dataVO",
                Value::object("BootstrapVO",
                    Dictionary({ { "levels",
                                     Value::array({ levelRow(1, "0", "22"), levelRow(2, "100", "24"),
                                         levelRow(3, "250", "26") }) },
                        { "user", Value::object("UserVO", user) } })) } });
        // A successful load is meant to change the player, so the checks for a refusal are
        // skipped.
        if (c.loads) {
            EXPECT_EQ(delegate->completed.size(), 1u);
            EXPECT_EQ(player()->energy(), 9999);
            EXPECT_EQ(player()->maxEnergy(), 9999);
            continue;
        }
        EXPECT_TRUE(delegate->completed.empty());
        EXPECT_EQ(m_popups->count(RecordingPopupPresenter::Kind::LoadingFailed), failedPopups + 1)
            << "the start says the load failed";
        EXPECT_TRUE(held() == before) << "nothing of the record is taken";
    }
}

// The player's record sets each figure it carries as a whole figure in its range, or leaves it.
TEST_F(HostileReplyFigures, APlayerRecordsFiguresOutsideTheirRangeAreLeftAsTheyWere)
{
    // This path is more lenient than the purchase and the start: a figure out of range is passed
    // over by itself, and the good ones in the same record are still taken.
    m_actions->execute<UserInfoAction>(5, std::make_shared<HeardDelegate>());
    answer(heldCall("user.getVO"),
        { { "payload",
            Value::dictionary({ { "user",
                Value::object("UserVO",
                    Dictionary({ { "uid", "10001" }, { "ingame_cash", "-1000" }, { "real_cash", 5e8 },
                        { "energy", "2147483647" }, { "max_energy", "-1000" }, { "xp", "270" } })) } }) } });
    // Silver of -1000 is dropped and 4900 stays, while gold from the same record is accepted on
    // the next line.
    EXPECT_EQ(player()->ingameCash(), 4900);
    EXPECT_EQ(player()->realCash(), 500000000) << "a round balance sent as a double, read whole";
    EXPECT_EQ(player()->energy(), 20);
    EXPECT_EQ(player()->maxEnergy(), 26);
    EXPECT_EQ(player()->xp(), 270) << "experience sent as text is the player's experience";
    // 270 is still between 250 and 450, so the new experience leaves the level as it was.
    EXPECT_EQ(player()->level(), 3);
}

} // namespace
} // namespace tessaly::test
