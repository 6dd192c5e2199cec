/*
 * Opens the result panel on made-up scores, moves the clock by hand, and checks what the player
 * sees and where each button leads. A progress record goes in through open(); the panel adds it
 * up, runs the tally on timers, merges the friends' scores and then waits for a replay, a return
 * or a share. Effects that leave the panel are read back from recorders for service calls, held
 * server actions, sounds and opened popups. Device kind, tutorial mode and crystal cost are shared
 * settings that the layout tests set before opening a panel. Tests that run several cases
 * therefore set them again for each one.
 */
#include "SceneSelectFixture.h"

#include "app/GameViewController.h"
#include "hog/play/FinalScorePanelBlitz.h"
#include "support/ReachableControls.h"

#include "app/links/KIVWallPost.h"
#include "hog/play/ChallengePopUp.h"
#include "hog/play/FinalScorePanelController.h"
#include "hog/play/MissionScoreVO.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/play/StarViewController.h"
#include "hog/scene/SceneSession.h"
#include "server/ProgramRegion.h"
#include "server/ServerSession.h"
#include "server/vo/ScoreVO.h"
#include "services/MicroblogClient.h"
#include "shell/SharedNames.h"
#include "social/network/KIV.h"
#include "social/network/KIVBoard.h"
#include "social/network/fakes/FakeKIVProvider.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <cmath>
#include <functional>

namespace tessaly::test {
namespace {

using Panel = FinalScorePanelController;

class StarAndScoreTests : public SceneSelectFixture {
protected:
    // The four parts add up to the final score, 1600 for the defaults used by open(). Coins and
    // experience are the same for every record, which is why the rewards test can expect "+1,250"
    // throughout.
    static std::shared_ptr<ProgressStatusVO> status(int base, int chain, int time, int hint)
    {
        auto made = std::make_shared<ProgressStatusVO>();
        made->base_score = base;
        made->chain_bonus = chain;
        made->time_bonus = time;
        made->hint_bonus = hint;
        made->cash_reward = 1250;
        made->xp_earned = 40;
        return made;
    }
    // The default argument is evaluated at each call, so two panels never share a progress record
    // by accident. Showing the panel through m_views is what lets the tests ask getPopupIfOpen
    // whether it is still there.
    std::shared_ptr<Panel> open(std::shared_ptr<ProgressStatusVO> progress = status(1000, 200, 300, 100))
    {
        return m_views->show<Panel>({ .progress = progress });
    }
    // The list is copied out, extended and stored back as a new array. On the first call the value
    // may not be an array yet, so one is created before its items are read.
    void addFriendScore(int uid, int score)
    {
        auto row = std::make_shared<MissionScoreVO>();
        row->uid = uid;
        row->score = score;
        if (!game()->currentSceneFriendsScore.isArray())
            game()->currentSceneFriendsScore = Value::array();
        auto list = game()->currentSceneFriendsScore.items();
        list.push_back(Value::object("MissionScoreVO", {}, row));
        game()->currentSceneFriendsScore = Value::array(list);
    }
    // A ring without an image counts as fully transparent, so "nothing drawn" and "not drawn at
    // this point" both read as 0.
    static double ringAlpha(const StarViewController& star, Point p)
    {
        auto image = star.ringView->image();
        return image ? image->alphaAt(p) : 0;
    }
};

// The whole part counts the thresholds passed and the fraction is the way to the next. A score of
// 3000 is 500 past the second threshold of 2500, on a step of 1500, which gives 2.333. From 6000
// on the value stays at 4.
TEST_F(StarAndScoreTests, MasteryProgressFollowsTheThresholds)
{
    const std::pair<int, float> cases[] = { { 0, 0.0f }, { 999, 0.999f }, { 1000, 1.0f },
        { 3000, 2.0f + 500.0f / 1500.0f }, { 6000, 4.0f }, { 9999, 4.0f } };
    for (const auto& [score, expected] : cases)
        EXPECT_FLOAT_EQ(Panel::getMasteryProgress(ServerSession::innermost(), score), expected) << score;
}

// Percentages are cut, not rounded: 0.999 of a star gives 99, so a star reads 100 only once its
// threshold is really reached.
TEST_F(StarAndScoreTests, StarFillsSplitTheProgress)
{
    EXPECT_EQ(Panel::starFills(2.999f), (std::vector<int> { 100, 100, 99, 0 }));
    EXPECT_EQ(Panel::starFills(1.0f), (std::vector<int> { 100, 0, 0, 0 }));
    EXPECT_EQ(Panel::starFills(4.0f), (std::vector<int> { 100, 100, 100, 100 }));
}

TEST_F(StarAndScoreTests, RingsFillOnTheClock)
{
    auto half = StarViewController::initViewWith(50, 100);
    auto full = StarViewController::initViewWith(100, 100);
    auto empty = StarViewController::initViewWith(0, 100);
    const Size size = half->ringView->frame().size;
    // The two sample points lie on the middle of the ring's line, 0.38 of the width from the
    // centre, straight above and straight below it.
    const Point top { size.width / 2, size.height / 2 - 0.38 * size.width };
    const Point bottom { size.width / 2, size.height / 2 + 0.38 * size.width };
    EXPECT_EQ(half->currentFill, 0);
    EXPECT_FALSE(half->starView->isHidden());
    half->startAnimating();
    full->startAnimating();
    // A full ring needs no timer: it is drawn complete as soon as the animation starts, so its
    // bottom point is already covered before the clock moves.
    EXPECT_EQ(full->fillTimer, nullptr);
    EXPECT_GT(ringAlpha(*full, bottom), 0.5);
    // Fifty percent takes five seconds, a tenth of a second for each percent. One more tick must
    // not raise the fill; it is there to let the timer stop.
    advance(5.0);
    EXPECT_EQ(half->currentFill, 50);
    advance(0.1);
    EXPECT_EQ(half->currentFill, 50);
    EXPECT_EQ(half->fillTimer, nullptr);
    EXPECT_GT(ringAlpha(*half, top), 0.5);
    EXPECT_EQ(ringAlpha(*half, bottom), 0);
    // An empty star hides both the star and its ring but keeps the background, so the place of the
    // star remains visible.
    EXPECT_TRUE(empty->starView->isHidden());
    EXPECT_TRUE(empty->ringView->isHidden());
    EXPECT_FALSE(empty->backGroundView->isHidden());

    auto small = StarViewController::initViewWith(100, 50);
    EXPECT_DOUBLE_EQ(small->view()->frame().size.width, full->view()->frame().size.width / 2);
    // The ring is 4 points thick at half scale: its middle is drawn, 3 points out is not.
    auto ring = StarViewController::ringImage({ 200, 200 }, 100, 50);
    // The ring's line runs 76 points from the centre, 0.38 of 200. Half of its 4 points reaches 2
    // points outward, so the next sample, 3.5 points out, must be clear.
    EXPECT_GT(ring->alphaAt({ 100 - 76, 100 }), 0.5);
    EXPECT_EQ(ring->alphaAt({ 100 - 76 - 3.5, 100 }), 0);
}

TEST_F(StarAndScoreTests, TallyCountsUpInTwentySteps)
{
    auto panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->finalScore, 1600);
    // The count opens at 1,100, the base of 1000 plus the hint bonus of 100, while finalScore
    // already holds the full 1600.
    EXPECT_EQ(panel->animFinalScoreText->text(), "1,100");
    sounds.clear();
    // The tally begins after exactly one second: silence at 0.99, the counting sound at 1.00.
    advance(0.99);
    EXPECT_TRUE(sounds.empty());
    advance(0.01);
    EXPECT_EQ(sounds, (std::vector<std::string> { "ScoreTallyCount" }));
    std::vector<std::string> seen;
    // The timer ticks every 0.02 seconds. From 1,220 at the first tick to 1,400 at the tenth the
    // number rises by 20 a tick; the full 1,600 is shown at the nineteenth, and after the
    // twentieth the timer is gone.
    for (int step = 1; step <= 20; ++step) {
        advance(0.02);
        seen.push_back(panel->animFinalScoreText->text());
    }
    EXPECT_EQ(seen[0], "1,220");
    EXPECT_EQ(seen[9], "1,400");
    EXPECT_EQ(seen[18], "1,600");
    EXPECT_EQ(panel->animateScoreTimer, nullptr);
    EXPECT_EQ(sounds.back(), "LevelComplete");
    // After the tally the two views trade places: the final score ends fully opaque and the
    // counting view fully transparent.
    advance(1.5);
    EXPECT_DOUBLE_EQ(panel->FinalScoreView->alpha(), 1);
    EXPECT_DOUBLE_EQ(panel->AnimationView->alpha(), 0);
}

// Gold is listed among the rewards only when the play won some; entries of other kinds or
// without an amount add none.
TEST_F(StarAndScoreTests, TheGoldWonIsListedAmongTheRewards)
{
    auto gold = [](Value amount) { return Value::dictionary({ { "type", "real_cash" }, { "amount", amount } }); };
    // Amounts may arrive as text or as numbers, and several gold entries are added up: "2" and 3
    // are shown as "+5". An empty list and a missing one both hide the row.
    struct Case {
        const char* name;
        Value reward;
        const char* shown; // none: no gold row
    };
    const Case cases[] = {
        { "one gold", Value::array({ gold(Value::integer(1)) }), "+1" },
        { "as text, twice", Value::array({ gold(Value("2")), gold(Value::integer(3)) }), "+5" },
        { "none won", Value::array(), nullptr },
        { "no list", Value(), nullptr },
        { "other kinds", Value::array({ Value::dictionary({ { "type", "energy" }, { "amount", 4 } }) }), nullptr },
    };
    for (const Case& c : cases) {
        auto progress = status(1000, 0, 0, 0);
        progress->reward = c.reward;
        auto panel = open(progress);
        ASSERT_NE(panel, nullptr) << c.name;
        EXPECT_EQ(panel->goldGainValue->isHidden(), c.shown == nullptr) << c.name;
        EXPECT_EQ(panel->imgViewGold->isHidden(), c.shown == nullptr) << c.name;
        if (c.shown) {
            EXPECT_EQ(panel->goldGainValue->text(), c.shown) << c.name;
        }
        // The coin line is checked in every case, so a missing or odd reward list is shown not to
        // disturb it.
        EXPECT_EQ(panel->coinGainValue->text(), "+1,250") << c.name;
        panel->close();
    }
}

// The friends are added out of order and the list must come back sorted from the highest score
// down. The player's own row, 500, takes its 1600 from this play and not the 1500 stored earlier,
// which puts it between 2000 and 1000.
TEST_F(StarAndScoreTests, TopScoresMergeTheOwnRowAndDropStrangers)
{
    services->neighbours[7] = { 7, "Rose Court", {} };
    services->neighbours[8] = { 8, "Lily Pond", { "9001" } };
    services->neighbours[9] = { 9, "Fern Hill", {} };
    addFriendScore(7, 900);
    addFriendScore(8, 2000);
    addFriendScore(9, 1000);
    addFriendScore(66, 5000); // no longer a neighbour
    auto stored = std::make_shared<ScoreVO>();
    stored->mid = "9001";
    stored->score = 1500;
    user()->storeSceneScore(stored);
    auto panel = open();
    advance(1.0);
    std::vector<std::pair<int, int>> rows;
    for (const auto& row : panel->topScoreList)
        rows.push_back({ row->uid, row->score });
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>> { { 8, 2000 }, { 500, 1600 }, { 9, 1000 }, { 7, 900 } }));
    // Opening the panel also raises the stored best for the scene from 1500 to 1600.
    EXPECT_EQ(user()->sceneScores()->at("9001")->score, 1600);
    EXPECT_EQ(startedNames(), (std::vector<std::string> { "GetAllFriendsAction" }));

    // The refresh answers after the panel closed: the reply reaches the social side.
    panel->close();
    // Dropping the test's own reference as well means the reply below arrives without the test
    // keeping the panel alive.
    panel.reset();
    held("GetAllFriendsAction")->success(Value::array());
    EXPECT_EQ(services->calls, (std::vector<std::string> { "parseGetAllFriends" }));
}

// Rows count from zero, so row 3 shows rank "4", while rows 0 and 2 show a medal and no number.
// Player 8 already has this scene's id in the list of challenges, which disables the button, and
// the player's own row has no button at all.
TEST_F(StarAndScoreTests, RowsShowMedalsRanksAndChallenges)
{
    services->neighbours[8] = { 8, "Lily Pond", { "9001" } };
    services->neighbours[9] = { 9, "Fern Hill", {} };
    auto panel = open();
    struct Case {
        int uid, row;
        bool medal;
        std::string rank;
        bool challengeShown, challengeEnabled;
    };
    const Case cases[]
        = { { 9, 0, true, "", true, true }, { 8, 2, true, "", true, false }, { 500, 3, false, "4", false, true } };
    for (const auto& c : cases) {
        // The cell is asked for at row 0 each time; the record and the row passed to updateCell
        // decide what it shows. Medal, rank and button therefore have to be set in both
        // directions, because a cell can come back from an earlier row.
        auto cell = panel->cellForRowAtIndexPath(*panel->_table, IndexPath::forRow(0));
        MissionScoreVO record;
        record.uid = c.uid;
        record.score = 1234;
        panel->updateCell(*cell, record, c.row);
        auto* medal = cell->viewWithTag(Panel::kMedal);
        auto* rank = dynamic_cast<Label*>(cell->viewWithTag(Panel::kRank));
        auto* button = dynamic_cast<Button*>(cell->viewWithAccessibilityIdentifier(Panel::kChallengeButtonId));
        EXPECT_EQ(!medal->isHidden(), c.medal) << c.uid;
        EXPECT_EQ(rank->text(), c.rank) << c.uid;
        EXPECT_EQ(!button->isHidden(), c.challengeShown) << c.uid;
        // The enabled state counts only for a visible button, so the value given for the player's
        // own row is not compared.
        if (c.challengeShown) {
            EXPECT_EQ(button->isEnabled(), c.challengeEnabled) << c.uid;
        }
        EXPECT_EQ(dynamic_cast<Label*>(cell->viewWithTag(Panel::kScore))->text(), "1,234");
    }
}

TEST_F(StarAndScoreTests, ChallengeMarksTheRowAtOnce)
{
    services->neighbours[9] = { 9, "Fern Hill", {} };
    auto panel = open();
    auto cell = panel->cellForRowAtIndexPath(*panel->_table, IndexPath::forRow(0));
    MissionScoreVO record;
    record.uid = 9;
    record.score = 10;
    panel->updateCell(*cell, record, 0);
    auto* button = dynamic_cast<Button*>(cell->viewWithAccessibilityIdentifier(Panel::kChallengeButtonId));
    // The press only opens the popup with the friend's id and name. The challenge itself is sent
    // by the popup's own button.
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    auto popup = std::dynamic_pointer_cast<ChallengePopUp>(m_views->getPopupIfOpen(ChallengePopUp::kClassName));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->uid, 9);
    EXPECT_NE(popup->messageText->text().find("Fern Hill"), std::string::npos);
    popup->challengeButtonClicked();
    // The row's button goes dead without waiting for a reply. Updating the cell again afterwards
    // must keep it that way, so the mark cannot live in the button alone.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(services->calls, (std::vector<std::string> { "challenge 9 9001" }));
    EXPECT_EQ(m_views->getPopupIfOpen(ChallengePopUp::kClassName), nullptr);
    panel->updateCell(*cell, record, 0);
    EXPECT_FALSE(button->isEnabled());
}

// An energy of 5 is enough and 4 is not. When the replay starts, the scene's load action is held
// and the panel is gone; when it is refused, the panel stays open beneath the energy popup.
TEST_F(StarAndScoreTests, ReplayChecksEnergyOnly)
{
    mission->m_crystalCost = 3; // no crystal check on a replay
    for (const auto& [energy, starts] : { std::pair { 5, true }, std::pair { 4, false } }) {
        RecordedPanel::opened().clear();
        HeldAction::started().clear();
        user()->setEnergy(energy);
        game()->currentMission = mission; // a started scene looks its mission up in the (empty) mission model
        auto panel = open();
        panel->replayClicked();
        EXPECT_EQ(held("HOGLoadSceneDataAction") != nullptr, starts) << energy;
        EXPECT_EQ(m_views->getPopupIfOpen(Panel::kClassName) != nullptr, !starts) << energy;
        EXPECT_EQ(opened(), starts ? std::vector<std::string> {} : std::vector<std::string> { "NotEnoughEnergyPopUp" });
        if (auto still = m_views->getPopupIfOpen(Panel::kClassName))
            still->close();
    }
}

// An outro goes first and holds the garden back until it closes. In tutorial mode only the one
// named scene posts a tutorial step, and another scene returns to the garden as usual. The panel
// closes in all four cases.
TEST_F(StarAndScoreTests, ReturnPaths)
{
    struct Case {
        std::string name;
        bool outro, tutorialMode;
        std::string missionName;
        int hidesNow;
        bool tutorialStep;
    };
    const Case cases[] = { { "outro", true, false, "mission_fx", 0, false },
        { "tutorial", false, true, "egypt_giza_riverfront", 0, true },
        { "tutorial other scene", false, true, "mission_fx", 1, false },
        { "garden", false, false, "mission_fx", 1, false } };
    for (const auto& c : cases) {
        services->hasOutro = c.outro;
        // Emptied so that the check below can only be met by a callback handed over in this case.
        services->outroClosed = {};
        tutorial = c.tutorialMode;
        mission->name = c.missionName;
        gardenBarsShown = 0;
        std::vector<Value> steps;
        NotificationCenter::defaultCenter().addObserver("TutorialStepNotification", nullptr, this,
            [&steps](const Notification& n) { steps.push_back(n.userInfo); });
        auto panel = open();
        panel->buttonClicked();
        // Removed before the assertions, because a failed ASSERT leaves the test at once and the
        // observer holds a reference to steps, which lives only for this pass of the loop.
        NotificationCenter::defaultCenter().removeObserver(this);
        EXPECT_EQ(gardenBarsShown, c.hidesNow) << c.name;
        EXPECT_EQ(m_views->getPopupIfOpen(Panel::kClassName), nullptr) << c.name;
        ASSERT_EQ(steps.size(), c.tutorialStep ? 1u : 0u) << c.name;
        if (c.tutorialStep) {
            EXPECT_EQ(steps[0]["TutorialStep"].asInt(), 11);
            EXPECT_EQ(steps[0]["StepMode"].asInt(), 0);
        }
        if (c.outro) {
            ASSERT_TRUE(services->outroClosed);
            // The bars had not been shown when the button was pressed, as checked above; running
            // the outro's closing callback is what shows them.
            services->outroClosed();
            EXPECT_EQ(gardenBarsShown, 1);
        }
    }
}

TEST_F(StarAndScoreTests, PostBodiesAndRouting)
{
    auto rules = std::make_shared<GameRulesVO>();
    rules->linkBodyFBFinalScoreViral = "I scored %score% in %scene%!";
    rules->appstoreLinkUrl = "https://store.example/tessaly";
    rules->appstoreShortLinkUrl = "https://t.example/ts";
    rules->linkTitleFacebook = "Tessaly";
    game()->setTheGameRules(rules);
    // The language folder is shared by the whole program, so it is saved here and put back at the
    // end. The checks between are EXPECTs, which carry on after a failure, so the restore is still
    // reached.
    const std::string folder = ProgramRegion::languageFolder();
    auto panel = open(status(1000000, 200, 300, 100));
    ProgramRegion::setLanguageFolder("zh_tw/");
    auto post = panel->getPostInfo();
    // The first 19 characters are the template's opening, the score with its thousands separators
    // and a space: 1000000 + 200 + 300 + 100 gives 1,000,600.
    EXPECT_EQ(post.linkBody.substr(0, 19), "I scored 1,000,600 ");
    EXPECT_EQ(post.imageURL, "Scenes/thumbnails/fx_scene.jpg");
    EXPECT_EQ(post.linkURL, "https://store.example/tessaly");
    ProgramRegion::setLanguageFolder("zh_cn/");
    post = panel->getPostInfo();
    // In this folder the short link is appended to the text itself, after a space, and that tail
    // is 21 characters long.
    EXPECT_EQ(post.linkBody.substr(post.linkBody.size() - 21), " https://t.example/ts");

    // Chinese folder, microblog logged out: the login tab opens, the scene is left, the panel closes.
    MicroblogClient::sharedInstance()->setLoggedIn(false);
    panel->viralTellFriendsButtonPressed();
    EXPECT_EQ(opened(), (std::vector<std::string> { names::kSocialPopUp }));
    EXPECT_EQ(RecordedPanel::opened()[0].second["index"].asInt(), 4);
    EXPECT_EQ(gardenBarsShown, 1);
    EXPECT_EQ(m_views->getPopupIfOpen(Panel::kClassName), nullptr);

    panel = open();
    panel->viralPreviewButtonPressed();
    // The count covers the whole test, so it also shows that the logged-out share above made no
    // service call. Unlike that share, the preview leaves the panel open.
    EXPECT_EQ(services->calls.size(), 1u);
    EXPECT_NE(m_views->getPopupIfOpen(Panel::kClassName), nullptr);
    ProgramRegion::setLanguageFolder(folder);
}

// Outside the Chinese edition the post goes through the social network facade: with provider 1
// logged in to its first board, otherwise the social popup opens on its login tab.
TEST_F(StarAndScoreTests, TheTellFriendsPostGoesThroughTheSocialFacade)
{
    const std::string folder = ProgramRegion::languageFolder();
    ProgramRegion::setLanguageFolder("zh_tw/");
    SceneSession facade(SceneSession::Hosts { .wallPost = std::make_shared<KIVWallPost>() });
    for (bool loggedIn : { true, false }) {
        SCOPED_TRACE(loggedIn ? "logged in" : "logged out");
        // Each pass takes out the previous network instance before registering its own provider,
        // so the login state set for one pass does not carry over to the next.
        KIV::install(nullptr);
        auto facebook = std::make_shared<FakeKIVProvider>(KIV::kFacebook, "Facebook", 0xE89F);
        facebook->loggedIn = loggedIn;
        // Two boards are offered so that finding "wall" in the post proves the first one was
        // chosen.
        for (const char* id : { "wall", "page" }) {
            facebook->boards.push_back(std::make_shared<KIVBoard>());
            facebook->boards.back()->boardID = id;
            facebook->boards.back()->providerType = KIV::kFacebook;
        }
        KIV::sharedInstance().providerRegistry().add(KIV::kFacebook, [facebook] { return facebook; });
        RecordedPanel::opened().clear();
        auto panel = open();
        // Read from the panel before the press, so the posted text is compared with what the panel
        // itself builds.
        const std::string body = panel->getPostInfo().linkBody;
        panel->viralTellFriendsButtonPressed();
        if (loggedIn) {
            ASSERT_EQ(facebook->operations(), std::vector<std::string> { "postToBoardWithPostInfo" });
            const Value& post = facebook->calls()[0].arguments["post"];
            EXPECT_EQ(post["board"]["boardID"].asString(), "wall");
            EXPECT_EQ(post["linkBody"].asString(), body);
            EXPECT_TRUE(opened().empty());
        } else {
            EXPECT_TRUE(facebook->calls().empty());
            EXPECT_EQ(opened(), (std::vector<std::string> { names::kSocialPopUp }));
            EXPECT_EQ(RecordedPanel::opened()[0].second["index"].asInt(), 4);
        }
    }
    KIV::install(nullptr);
    ProgramRegion::setLanguageFolder(folder);
}

// On the low-resolution phone the return button moves right by 90, from 220 to 310, and the replay
// button by 102, from 30 to 132. The replay button then ends at 302, 8 points short of its
// neighbour.
TEST_F(StarAndScoreTests, LayoutAdjustments)
{
    struct Case {
        std::string name;
        bool pad, lowRes, tutorialMode;
        int crystalCost;
        bool crystalReward;
        std::string view;
        Rect frame;
    };
    // Layout frames: play again (30,372,170,48), return (220,372,170,48), coin icon (40,212,40,40).
    const Case cases[] = {
        { "tutorial pad", true, false, true, 0, false, "returnToGardenButton", { 248, 425, 205, 43 } },
        { "tutorial phone", false, false, true, 0, false, "returnToGardenButton", { 420, 625, 170, 48 } },
        { "low-res phone", false, true, false, 0, false, "returnToGardenButton", { 310, 372, 170, 48 } },
        { "low-res replay", false, true, false, 0, false, "playAgainButton", { 132, 372, 170, 48 } },
        // The crystal replay keeps its button: nothing grows into the return button beside it.
        { "crystal cost pad", true, false, false, 2, false, "playAgainButton", { 30, 372, 170, 48 } },
        { "crystal cost phone", false, false, false, 2, false, "playAgainButton", { 30, 372, 170, 48 } },
        { "crystal cost low-res phone", false, true, false, 2, false, "playAgainButton", { 132, 372, 170, 48 } },
        { "crystal reward pad", true, false, false, 0, true, "imgViewCoin", { 32, 14, 40, 40 } },
        { "crystal reward phone", false, false, false, 0, true, "imgViewCoin", { 154, 52, 40, 40 } },
    };
    for (const auto& c : cases) {
        // Settings and costs go in before open(), because the frames are read straight afterwards
        // with no further layout pass.
        ProgramSettings::setIsPadDevice(c.pad);
        ProgramSettings::setIsLowResolutionPhone(c.lowRes);
        tutorial = c.tutorialMode;
        mission->m_crystalCost = c.crystalCost;
        auto progress = status(1000, 0, 0, 0);
        if (c.crystalReward)
            progress->m_timeCrystalReward = Value(1);
        auto panel = open(progress);
        auto* v = panel->view()->viewWithAccessibilityIdentifier(c.view);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->frame(), c.frame) << c.name;
        // The crystal icon follows the replay cost and the crystal label follows the reward, so
        // each is checked against its own condition in every case.
        EXPECT_EQ(panel->replayTCImageView->isHidden(), c.crystalCost == 0) << c.name;
        EXPECT_EQ(panel->lblTC->isHidden(), !c.crystalReward) << c.name;
        if (c.crystalCost) {
            // No text store here: the label names its panel text, the edition's words with the
            // two costs (the gallery reads them in both editions).
            EXPECT_EQ(panel->playAgainLabel->text(), "FinalScorePanel.a11") << c.name;
            // Its text and both icons stand inside it, and it stays clear of the return button.
            const Rect replay = panel->playAgainButton->frame();
            for (View* inside : std::initializer_list<View*> {
                     panel->playAgainLabel.get(), panel->replayImageView.get(), panel->replayTCImageView.get() }) {
                EXPECT_GE(inside->frame().minX(), replay.minX()) << c.name;
                EXPECT_LE(inside->frame().maxX(), replay.maxX() + 0.5) << c.name;
            }
            EXPECT_FALSE(replay.intersects(panel->returnToGardenButton->frame())) << c.name;
        }
        panel->close();
    }
}

// In the tutorial the return button moves below the box's own height; the box grows to hold it,
// so a touch on the button reaches it, and stays on the panel's screen (the phone's button sits
// lower than the iPad's: there the grown box moves up).
TEST_F(StarAndScoreTests, TheTutorialsMovedReturnButtonTakesTouches)
{
    struct Case {
        bool pad, tutorialMode;
        double boxHeight;
    };
    // The grown heights leave 12 points under the moved button. On the iPad it ends at 425 + 43 =
    // 468 and the box is 480 high; on the phone it ends at 625 + 48 = 673 and the box is 685.
    // Outside the tutorial the box keeps 436.
    const Case cases[] = { { true, true, 480 }, { true, false, 436 }, { false, true, 685 }, { false, false, 436 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pad ? "pad" : "phone") + (c.tutorialMode ? ", tutorial" : ""));
        ProgramSettings::setIsPadDevice(c.pad);
        ProgramSettings::setIsLowResolutionPhone(false);
        tutorial = c.tutorialMode;
        mission->m_crystalCost = 0;
        auto panel = open(status(1000, 0, 0, 0));
        ASSERT_NE(panel, nullptr);
        View& root = *panel->view();
        root.layoutIfNeeded();
        View* button = root.viewWithAccessibilityIdentifier("returnToGardenButton");
        ASSERT_NE(button, nullptr);
        const Point centre = button->convertPointTo(button->bounds().center(), &root);
        EXPECT_TRUE(root.bounds().contains(centre)) << centre.x << "," << centre.y;
        // The hit test starts from the root, as a finger would. It may return a view inside the
        // button, such as its label, which counts as reaching it.
        View* hit = root.hitTest(centre);
        EXPECT_TRUE(hit == button || (hit && hit->isDescendantOf(button)));
        View* box = root.viewWithAccessibilityIdentifier("finalScoreBox");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->bounds().height(), c.boxHeight);
        EXPECT_LE(box->frame().maxY(), root.bounds().height());
        panel->close();
    }
}

// The phone shows the scene at 0.417 of its size: there the result boxes, drawn larger in the
// middle of the screen, show every text at 10 of the phone's points or more, and their buttons
// lie in the box, on the screen and under the finger.
TEST_F(StarAndScoreTests, OnThePhoneTheResultsAreReadableAndReachable)
{
    ProgramSettings::setIsPadDevice(false);
    ProgramSettings::setIsLowResolutionPhone(true);
    tutorial = false;
    mission->m_crystalCost = 0;
    addFriendScore(2, 900);
    addFriendScore(3, 1200);
    auto score = std::static_pointer_cast<BasePanel>(open());
    // Three seconds outlast the tally: one second of delay, 0.4 for the twenty ticks and at most
    // 1.5 for the change of views. What is measured is the final score, not the count.
    advance(3);
    auto blitz = std::static_pointer_cast<BasePanel>(
        m_views->show<FinalScorePanelBlitz>({ .found = 9, .total = 12, .progress = status(1000, 0, 0, 0) }));
    // Both panels are held as BasePanel pointers because the entries of this braced list must
    // share one tuple type.
    for (const auto& [name, panel, box] :
        { std::tuple { "final score", score, "finalScoreBox" }, std::tuple { "blitz", blitz, "blitzResultBox" } }) {
        SCOPED_TRACE(name);
        ASSERT_NE(panel, nullptr);
        View& root = *panel->view();
        root.layoutIfNeeded();
        const View* shownBox = root.viewWithAccessibilityIdentifier(box);
        ASSERT_NE(shownBox, nullptr);
        const Rect onScreen = shownBox->convertRectTo(shownBox->bounds(), &root);
        EXPECT_TRUE(
            root.bounds().contains(onScreen.origin) && root.bounds().contains({ onScreen.maxX(), onScreen.maxY() }));
        EXPECT_NEAR(onScreen.midX(), root.bounds().width() / 2, 0.5);
        std::vector<const Label*> labels;
        // A hidden or almost transparent view ends the walk for everything beneath it, so the
        // labels of the faded tally are not measured.
        std::function<void(const View&)> collect = [&](const View& v) {
            if (v.isHidden() || v.alpha() <= 0.01)
                return;
            if (auto* label = dynamic_cast<const Label*>(&v); label && !label->text().empty())
                labels.push_back(label);
            for (const auto& sub : v.subviews())
                collect(*sub);
        };
        collect(root);
        // Guards the loop below, which would pass without checking anything if no label were
        // found.
        EXPECT_GE(labels.size(), 4u);
        for (const Label* label : labels) {
            // Comparing the height on screen with the label's own height takes in the scaling of
            // all views above it. With the phone's factor of 0.417, font size times this ratio has
            // to come to about 24; the tiny allowance only absorbs rounding.
            const double drawn = label->convertRectTo(label->bounds(), &root).size.height / label->bounds().height();
            EXPECT_GE(label->font().size() * drawn * GameViewController::kPhoneSceneScale, 10 - 1e-9)
                << label->text() << " in " << label->accessibilityIdentifier();
        }
        expectControlsReachable(root, root, 2);
        for (const auto& control : shownControls(*shownBox, root)) {
            EXPECT_GE(control.onScreen.minX(), onScreen.minX() - 0.5) << control.name << " stands out of the box";
            EXPECT_LE(control.onScreen.maxX(), onScreen.maxX() + 0.5) << control.name << " stands out of the box";
        }
    }
}

// When the tally gives way to the final score the four stars settle in the box, clear of its
// drawn border, on the iPad and on the phone.
TEST_F(StarAndScoreTests, TheSettledStarsStandInsideTheBorder)
{
    for (const bool pad : { true, false }) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        ProgramSettings::setIsPadDevice(pad);
        ProgramSettings::setIsLowResolutionPhone(!pad);
        tutorial = false;
        mission->m_crystalCost = 0;
        auto panel = open();
        ASSERT_NE(panel, nullptr);
        // Long enough for the tally and the change of views to finish, so the stars are measured
        // where they come to rest.
        advance(5);
        View& root = *panel->view();
        root.layoutIfNeeded();
        const View* box = root.viewWithAccessibilityIdentifier("finalScoreBox");
        ASSERT_NE(box, nullptr);
        // The border is taken off in the box's own coordinates before converting, so it is scaled
        // together with the box and stays correct where the box is drawn larger.
        const Rect inside = box->convertRectTo(box->bounds().insetBy(box->borderWidth(), box->borderWidth()), &root);
        int index = 0;
        for (const auto& star :
            { panel->animStarView1, panel->animStarView2, panel->animStarView3, panel->animStarView4 }) {
            ++index;
            ASSERT_NE(star, nullptr);
            const Rect shown = star->convertRectTo(star->bounds(), &root);
            EXPECT_GE(shown.minX(), inside.minX()) << "star " << index;
            EXPECT_LE(shown.maxX(), inside.maxX()) << "star " << index;
            EXPECT_GE(shown.minY(), inside.minY()) << "star " << index;
            EXPECT_LE(shown.maxY(), inside.maxY()) << "star " << index;
        }
        panel->close();
    }
}

} // namespace
} // namespace tessaly::test
