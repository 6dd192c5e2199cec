/*
 * Checks the load of decoration definitions from request to stored model. Each test runs the load
 * action with a listening delegate, picks up the held server call, and where needed answers it
 * with a list or an error. A good reply must file its definitions and rebuild the ordered list of
 * wonders, while a failure goes to the delegate first and reaches the player as a popup if left
 * unclaimed.
 */
#include "GardenFixture.h"
#include "garden/world/ISOLoadDecorationDataAction.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

constexpr const char* kCommand = "museum.get_decorations";
constexpr int kLoadId = 1005;

class DecorationLoadTests : public GardenFixture {
protected:
    static Value wonder(const char* did, const char* name, std::initializer_list<int> stageFriends)
    {
        // Stages keep the order of the arguments, which matters because the wonders are sorted by
        // the first one. The numbers go in as strings, as the other fields do.
        Value stages = Value::array();
        for (int friends : stageFriends)
            stages.append(Value::dictionary({ { "req_friends", std::to_string(friends) } }));
        return typed("DecorationVO",
            { { "did", did }, { "name", name }, { "kind", "2" }, { "resource_path", name },
                { "wonder_stages", stages } });
    }
    static Value building(const char* did)
    {
        // Kind 7 instead of 2 keeps this definition out of the list of wonders.
        return typed("DecorationVO", { { "did", did }, { "name", "b" }, { "kind", "7" }, { "resource_path", "b" } });
    }

    std::vector<std::string> wonderNames()
    {
        std::vector<std::string> names;
        for (const Value& w : game()->sortedArrayOfWonders.items())
            names.push_back(*w.recordAs<DecorationVO>()->name);
        return names;
    }
};

TEST_F(DecorationLoadTests, TheRequestIsOneKeyedRecord)
{
    auto delegate = std::make_shared<HeardDelegate>();
    run(kLoadId, ISOLoadDecorationDataAction::kClassName, delegate, Value());
    auto call = heldCall(kCommand);
    ASSERT_NE(call, nullptr);
    // The arguments are compared as a whole, so an extra key or a number in place of a string
    // fails too.
    EXPECT_EQ(call->arguments(), Value::dictionary({ { "user_id", "5" }, { "level", "1" } }));
}

TEST_F(DecorationLoadTests, DefinitionsAreFiledAndWondersOrderedByTheirFirstStage)
{
    struct Case {
        const char* name;
        Value list;
        std::vector<std::string> wonders;
    };
    // Pyramid and sphinx both start at 8 and keep their reply order, after wall at 3 and temple at
    // 5. Pyramid's second stage of 1 would put it first if the sort looked at the smallest or last
    // stage.
    const Case cases[] = {
        { "by the first stage, ties in reply order",
            Value::array({ wonder("1303", "pyramid", { 8, 1 }), building("1201"), wonder("1301", "wall", { 3 }),
                wonder("1304", "sphinx", { 8 }), wonder("1302", "temple", { 5, 9 }) }),
            { "wall", "temple", "pyramid", "sphinx" } },
        { "no wonders", Value::array({ building("1202") }), {} },
    };
    // The cases share one game model, so the second reply must empty the list of four wonders left
    // by the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = std::make_shared<HeardDelegate>();
        run(kLoadId, ISOLoadDecorationDataAction::kClassName, delegate, Value());
        answer(heldCall(kCommand), { { "dataVO", Value::dictionary({ { "decoration_info", c.list } }) } });
        ASSERT_EQ(delegate->completed.size(), 1u);
        EXPECT_EQ(delegate->completed[0].first, kLoadId);
        EXPECT_EQ(wonderNames(), c.wonders);
    }
    // 1201 came with the first reply alone and has to survive the second.
    EXPECT_NE(game()->getDecorationWithDid(1201), nullptr);
    EXPECT_NE(game()->getDecorationWithDid(1202), nullptr) << "later loads merge";
}

TEST_F(DecorationLoadTests, AFailureNobodyClaimsShowsTheLoadingFailedPopup)
{
    struct Case {
        const char* name;
        bool claimed;
        std::size_t popups;
    };
    for (const Case& c : { Case { "unclaimed", false, 1 }, Case { "claimed", true, 0 } }) {
        SCOPED_TRACE(c.name);
        // Popups pile up over the cases, so each case counts from where it started.
        const std::size_t before = m_popups->popups().size();
        auto delegate = std::make_shared<HeardDelegate>(c.claimed);
        run(kLoadId, ISOLoadDecorationDataAction::kClassName, delegate, Value());
        answerError(heldCall(kCommand), 500, "notify");
        ASSERT_EQ(delegate->failed.size(), 1u);
        // Stops here on a wrong count, so back() below is not called on an empty list.
        ASSERT_EQ(m_popups->popups().size() - before, c.popups);
        if (c.popups) {
            EXPECT_EQ(m_popups->popups().back().kind, RecordingPopupPresenter::Kind::LoadingFailed);
        }
    }
}

} // namespace
} // namespace tessaly::test
