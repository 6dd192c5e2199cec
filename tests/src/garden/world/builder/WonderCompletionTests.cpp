/*
 * Checks how a selected wonder is completed, either through enough neighbours or for gold, and how
 * the message box shown afterwards shares it. A notification posted to the machine leads to an
 * action, which AnsweringAction records and answers at once, so the effects can be checked on the
 * line after the post. The neighbour count, the balance and the selection must be set before that
 * post. The list of started actions is static and outlives a fixture, so it is cleared in the
 * constructor and again between passes.
 */
#include "ConfirmFixture.h"
#include "garden/world/BuildUserGarden.h"
#include "garden/world/IMuseumUpgradeDecoration.h"
#include "garden/world/InstantFinishWonderAction.h"
#include "server/ServerSession.h"
#include "server/vo/GameRulesVO.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Stands in for the construction calls, which land with the construction timers: keeps what it
// was started with and answers success at once.
class AnsweringAction : public Action {
public:
    void execute() override
    {
        // Recorded before success(), whose handlers run inside this call, so the entry is already
        // there when they do.
        started().emplace_back(actionId(), m_actionParameter);
        success(Value());
    }
    // One list serves both registered action names; the action id stored with each entry tells an
    // upgrade from an instant finish.
    static std::vector<std::pair<int, Value>>& started()
    {
        static std::vector<std::pair<int, Value>> list;
        return list;
    }
};

class WonderCompletionTests : public ConfirmFixture {
protected:
    WonderCompletionTests()
    {
        AnsweringAction::started().clear();
        // The same class is registered under both names, so either way of completing a wonder ends
        // up in started().
        m_actions->registerAction<AnsweringAction>(IMuseumUpgradeDecoration::kClassName);
        m_actions->registerAction<AnsweringAction>(InstantFinishWonderAction::kClassName);
        game()->setTheGameRules(std::make_shared<GameRulesVO>());
        wall = wonder("1301", "wonder_wall", 3);
        temple = wonder("1302", "wonder_temple", 5);
        pyramid = wonder("1303", "wonder_pyramid", 8);
        lonely = wonder("1304", "wonder_unlisted", 2);
        // The list runs by rising requirement, 3, 5, 8, because the step is measured against the
        // entry before. The fourth wonder is left out on purpose to give the unlisted case.
        Value sorted = Value::array();
        for (const auto& d : { wall, temple, pyramid })
            sorted.append(BuildUserGarden::wrap(d, "DecorationVO"));
        game()->sortedArrayOfWonders = sorted;
        editHost->titles["wonder_temple"] = "Temple";
        player()->setRealCash(10);
    }

    std::shared_ptr<DecorationVO> wonder(const char* did, const char* name, int friends)
    {
        auto d = define(did, "2", 3, 3);
        d->name = name;
        d->image_path = name;
        d->reputation = "100";
        // The single stage holds its requirement as text but its wsid as a number, and the instant
        // finish test expects the number 7 back.
        d->wonder_stages
            = Value::array({ Value::dictionary({ { "req_friends", std::to_string(friends) }, { "wsid", 7 } }) });
        return d;
    }

    // Places and selects a wonder with a recording controller.
    std::shared_ptr<FakeEditPlay> selectWonder(const std::shared_ptr<DecorationVO>& d, int mdid = 50)
    {
        auto play = std::make_shared<FakeEditPlay>();
        play->state = IEditGamePlay::kUnderConstruction;
        auto record = piece(mdid, *d->did, 1, 1);
        select(world->createBuilding(d, record, play, 1));
        return play;
    }

    std::shared_ptr<DecorationVO> wall, temple, pyramid, lonely;
};

// With requirements 3, 5 and 8 the steps are 3, 5 - 3 = 2 and 8 - 5 = 3. A wonder that is not in
// the sorted list has a step of 0.
TEST_F(WonderCompletionTests, TheStepIsTheRiseOverThePreviousListedWonder)
{
    EXPECT_EQ(ConfirmingModeManager::getDifferenceWithPreviousWonder(ServerSession::innermost(), *wall), 3)
        << "the first: its own requirement";
    EXPECT_EQ(ConfirmingModeManager::getDifferenceWithPreviousWonder(ServerSession::innermost(), *temple), 2);
    EXPECT_EQ(ConfirmingModeManager::getDifferenceWithPreviousWonder(ServerSession::innermost(), *pyramid), 3);
    EXPECT_EQ(ConfirmingModeManager::getDifferenceWithPreviousWonder(ServerSession::innermost(), *lonely), 0)
        << "unlisted";
}

TEST_F(WonderCompletionTests, EnoughNeighboursCompleteAtOnceOtherwiseThePopupSaysWhatIsMissing)
{
    struct Case {
        const char* name;
        std::shared_ptr<DecorationVO> wonder;
        int neighbours;
        int missing; // 0: completed at once
        int needed;
    };
    // The temple requires 5, and completion takes one more, 6. With 5 neighbours 6 - 5 = 1 is
    // missing; with none 6 are needed, but the number missing is held to the step of 2. The
    // unlisted wonder has a step of 0, which brings the number missing to 0 even without
    // neighbours.
    const Case cases[] = {
        { "requirement plus one", temple, 6, 0, 0 },
        { "count equal to the requirement: one missing", temple, 5, 1, 1 },
        { "far short: never above the step", temple, 0, 2, 6 },
        { "unlisted: step 0, completed at once", lonely, 0, 0, 0 },
    };
    int mdid = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placement.log.clear();
        AnsweringAction::started().clear();
        // The count has to be in place before the popup is requested, as it decides between
        // completing and asking.
        editHost->neighbours = c.neighbours;
        auto play = selectWonder(c.wonder, mdid);
        post(ModeManager::kShowWonderPopup);
        if (c.missing == 0) {
            ASSERT_EQ(AnsweringAction::started().size(), 1u);
            EXPECT_EQ(AnsweringAction::started()[0].first, ConfirmingModeManager::kUpgradeWonderId);
            // The upgrade takes a list of piece ids as text, even for a single wonder.
            EXPECT_EQ(AnsweringAction::started()[0].second,
                Value::dictionary({ { "mdids", Value::array({ std::to_string(mdid) }) }, { "bool", false } }));
            EXPECT_EQ(ModeManager::recordOf(machine->realBuilding())->cur_stage, 1);
            // Counted rather than just found, so that a second change of state would fail the
            // test.
            EXPECT_EQ(std::count(play->calls.begin(), play->calls.end(), "setStateOfBuilding 1"), 1);
            EXPECT_TRUE(placement.has("reputationGain"));
            EXPECT_TRUE(editHost->has("hideStatus"));
        } else {
            EXPECT_TRUE(AnsweringAction::started().empty());
            ASSERT_TRUE(placement.has("popup CompleteWonderPopUp"));
            EXPECT_EQ(placement.popupData["neighbors_remain"], Value(std::to_string(c.missing)));
            // The cost equals the number missing, one gold for each neighbour, while
            // tot_neighbors_needed below keeps the figure before the limit: 2 against 6 in the far
            // short case.
            EXPECT_EQ(placement.popupData["wonder_build_cost"], Value(std::to_string(c.missing)));
            EXPECT_EQ(placement.popupData["tot_neighbors_needed"], Value(std::to_string(c.needed)));
            EXPECT_EQ(placement.popupData["wonder_name"], Value("Temple"));
        }
        world->removeAllBuilding();
        ++mdid;
    }
}

// Finished for gold, the wonder stands complete as it does with enough neighbours; only the
// reputation is left to the next refresh.
TEST_F(WonderCompletionTests, InstantFinishChecksTheGoldAndFinishesTheWonder)
{
    editHost->neighbours = 0; // temple: two missing, two gold
    struct Case {
        const char* name;
        int gold;
        bool started;
    };
    // The price is the limited number missing, so 2 gold is exactly enough and 1 opens the
    // shortage popup without starting an action.
    for (const Case& c : { Case { "short of gold", 1, false }, Case { "enough gold", 2, true } }) {
        SCOPED_TRACE(c.name);
        placement.log.clear();
        AnsweringAction::started().clear();
        player()->setRealCash(c.gold);
        auto play = selectWonder(temple);
        post(ModeManager::kMuseumInstantFinishWonder);
        EXPECT_EQ(!AnsweringAction::started().empty(), c.started);
        EXPECT_EQ(placement.has("popup NotEnoughGoldSilverPopUp"), !c.started);
        if (c.started) {
            EXPECT_EQ(AnsweringAction::started()[0].first, ConfirmingModeManager::kInstantFinishWonderId);
            EXPECT_EQ(AnsweringAction::started()[0].second["mdid"], Value("50"));
            // The whole stage dictionary is passed under "wsid", so the number sits one level
            // deeper under the same key.
            EXPECT_EQ(AnsweringAction::started()[0].second["wsid"]["wsid"], Value::integer(7));
            EXPECT_TRUE(placement.has("wonderComplete Temple wonder_temple"));
            EXPECT_EQ(ModeManager::recordOf(machine->realBuilding())->cur_stage, 1);
            EXPECT_EQ(std::count(play->calls.begin(), play->calls.end(), "setStateOfBuilding 1"), 1);
            EXPECT_FALSE(placement.has("reputationGain"));
        }
        // Both passes use piece id 50, so the first wonder must be gone before the second is
        // placed.
        world->removeAllBuilding();
    }
}

TEST_F(WonderCompletionTests, TheMessageBoxSharesByTheLanguageFolder)
{
    game()->gameRules->linkBodyFBWonderCompleteViral = "I built %wonder%!";
    game()->gameRules->appstoreLinkUrl = "http://store/app";
    game()->gameRules->appstoreShortLinkUrl = "http://s/1";
    game()->gameRules->linkTitleFacebook = "Tessaly";
    editHost->neighbours = 6;
    // Six neighbours complete the temple at once, which gives the message box a wonder to share.
    // It is done once, as closing the box does not stop the later cases from sharing the same
    // wonder.
    selectWonder(temple);
    post(ModeManager::kShowWonderPopup);
    struct Case {
        const char* name;
        const char* folder;
        bool microblogReady;
        bool socialLoggedIn;
        bool photoAllowed;
        std::vector<std::string> expected;
    };
    // The folder "zh_cn/" selects the microblog, whose text ends with the short link; the others
    // go to the board. A refused microblog post leads to the login even with socialLoggedIn true,
    // as its own result decides. On the board path the login is checked first, so nothing is
    // uploaded or logged without it. Whenever the login opens, the box is not closed.
    const Case cases[] = {
        { "Chinese, client ready", "zh_cn/", true, true, false,
            { "microblog I built Temple! http://s/1 http://cdn/Buildings/wonder_temple/thumb.png",
                "closeWonderComplete" } },
        { "Chinese, not logged in", "zh_cn/", false, true, false,
            { "microblog I built Temple! http://s/1 http://cdn/Buildings/wonder_temple/thumb.png", "socialLogin" } },
        { "elsewhere, logged in, picture allowed", "zh_tw/", true, true, true,
            { "uploadGarden", "viral", "board I built Temple!", "closeWonderComplete" } },
        { "elsewhere, logged in", "zh_tw/", true, true, false,
            { "viral", "board I built Temple!", "closeWonderComplete" } },
        { "elsewhere, not logged in", "zh_tw/", true, false, false, { "socialLogin" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placement.log.clear();
        placement.folder = c.folder;
        placement.microblogReady = c.microblogReady;
        placement.socialLoggedIn = c.socialLoggedIn;
        game()->gameRules->isFBLevelPhotoUploadAllowed = c.photoAllowed;
        machine->onButtonClick(ConfirmingModeManager::kButtonShare);
        // The whole log is compared, so the order counts: the picture goes up before the post and
        // the box closes last.
        EXPECT_EQ(placement.log, c.expected);
    }
}

// Left and close both shut the box, cancel leaves no line at all, and preview shows the post under
// the title from the rules without closing the box. No wonder is completed first, so these buttons
// work without one.
TEST_F(WonderCompletionTests, TheMessageBoxButtons)
{
    game()->gameRules->linkTitleFacebook = "Tessaly";
    struct Case {
        int button;
        std::vector<std::string> expected;
    };
    for (const Case& c : { Case { ConfirmingModeManager::kButtonLeft, { "closeWonderComplete" } },
             Case { ConfirmingModeManager::kButtonClose, { "closeWonderComplete" } },
             Case { ConfirmingModeManager::kButtonCancel, {} },
             Case { ConfirmingModeManager::kButtonPreview, { "preview Tessaly" } } }) {
        SCOPED_TRACE(c.button);
        placement.log.clear();
        machine->onButtonClick(c.button);
        EXPECT_EQ(placement.log, c.expected);
    }
}

} // namespace
} // namespace tessaly::test
