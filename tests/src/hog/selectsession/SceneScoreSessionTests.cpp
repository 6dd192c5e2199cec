// A scene's score in the whole client against the local server: the server scores the play from
// its finds as the scene's top bar counted them, the result panel and the player's own row of the
// friends' scores show that one figure, the server keeps the player's best on the scene, the combo
// fits its label, and the gold the play won is listed among the rewards, on the blitz result too.
#include "hog/play/FinalScorePanelBlitz.h"
#include "hog/play/FinalScorePanelController.h"
#include "hog/play/MissionScoreVO.h"
#include "hog/play/ProgressStatusVO.h"
#include "hog/scene/HogTopHudController.h"
#include "hog/scene/SceneModel.h"
#include "hog/scene/SceneScrollView.h"
#include "hog/scene/UIHOGScene.h"
#include "server/missions/HOGModel.h"
#include "server/player/UserModel.h"
#include "server/vo/MissionVO.h"
#include "server/vo/ScoreVO.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tessaly::test {
namespace {

using Json = nlohmann::json;

constexpr const char* kMission = "1001";
constexpr std::int32_t kPlayer = 10001;

std::int64_t numberOf(const Json& value)
{
    if (value.is_string())
        return std::stoll(value.get<std::string>());
    return value.is_number() ? value.get<std::int64_t>() : -1;
}

// "52,000" -> 52000.
std::int64_t shownNumber(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits.empty() ? -1 : std::stoll(digits);
}

class SceneScoreSession : public GameSessionFixture {
protected:
    void play(const std::string& lines)
    {
        ScriptOutcome outcome = session().runScript(lines);
        ASSERT_TRUE(outcome.ok()) << outcome.message << "\n" << server().serverOutput();
    }
    // The player's best on the scene as the server keeps it; -1 without one.
    std::int64_t serverBest()
    {
        auto state = server().playerState();
        EXPECT_TRUE(state.ok());
        if (!state)
            return -1;
        for (const Json& entry : (*state)["user"]["scene_scores"])
            if (entry.contains("mid") && entry["mid"] == kMission)
                return numberOf(entry["score"]);
        return -1;
    }
    std::int64_t serverGold()
    {
        auto state = server().playerState();
        return state ? numberOf((*state)["user"]["real_cash"]) : -1;
    }
    static std::shared_ptr<FinalScorePanelController> panel()
    {
        return std::dynamic_pointer_cast<FinalScorePanelController>(
            ViewManager::sharedInstance()->getPopupIfOpen(FinalScorePanelController::kClassName));
    }
    static std::int64_t topBarScore() { return shownNumber(HogTopHudController::getInstance()->scoreValue->text()); }
    // The own row's score as the table shows it.
    static std::int64_t ownRow(FinalScorePanelController& shown)
    {
        for (std::size_t i = 0; i < shown.topScoreList.size(); ++i) {
            if (shown.topScoreList[i]->uid != kPlayer)
                continue;
            auto cell = shown.cellForRowAtIndexPath(*shown._table, IndexPath::forRow(static_cast<int>(i)));
            auto* score = cell ? dynamic_cast<Label*>(cell->viewWithTag(FinalScorePanelController::kScore)) : nullptr;
            return score ? shownNumber(score->text()) : -1;
        }
        return -1;
    }
    // The pictures to look at: in TESSALY_PICTURES_DIR when set.
    std::string picture(const char* name)
    {
        const char* folder = std::getenv("TESSALY_PICTURES_DIR");
        return ((folder && *folder ? std::filesystem::path(folder) : session().home()) / name).string();
    }
    // Finds every listed item, `every` seconds apart, and checks that the combo the chain left
    // fits its label.
    void findAll(int every, const char* barPicture = nullptr)
    {
        play("scene-wait playing within 10\nadvance 1.5\ntap-listed all every " + std::to_string(every) + "\n");
        if (barPicture)
            play("screenshot " + picture(barPicture) + "\n");
        auto combo = HogTopHudController::getInstance()->comboText;
        if (!combo->isHidden()) {
            const double needed = combo->sizeThatFits({ 1e6, 1e6 }).width;
            EXPECT_LE(needed, combo->frame().size.width) << "\"" << combo->text() << "\" is cut";
        }
        play("advance 3\nexpect view id:FinalScorePanel\nadvance 3\n");
    }
};

TEST_F(SceneScoreSession, OneScoreOnTheBarThePanelAndTheOwnRowAndTheServerKeepsTheBest)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    const std::int64_t goldBefore = serverGold();
    ASSERT_EQ(UserModel::shared()->realCash(), goldBefore);

    // A quick play by touch from the scene selection, every find chaining into the next.
    play("select-panel 101\nadvance 1\ntap id:tilePlay-1001\nadvance 0.5\n");
    play("dialogue close within 20\n");
    ASSERT_NO_FATAL_FAILURE(findAll(1, "scene-top-bar.png"));
    EXPECT_NE(HogTopHudController::getInstance()->comboText->text().find("X"), std::string::npos);
    auto shown = panel();
    ASSERT_NE(shown, nullptr);
    const std::int64_t quick = topBarScore();
    ASSERT_GT(quick, 0);
    EXPECT_EQ(shownNumber(shown->finalScoreText->text()), quick) << "the panel and the top bar";
    EXPECT_EQ(shown->finalScore, quick);
    EXPECT_EQ(ownRow(*shown), quick) << "the player's own row";
    EXPECT_EQ(serverBest(), quick) << "the server keeps the best";
    EXPECT_EQ(shown->progress->total_score, quick);
    // The gold the play won, listed beside the silver and the experience.
    EXPECT_EQ(serverGold(), goldBefore + 1);
    EXPECT_EQ(UserModel::shared()->realCash(), goldBefore + 1);
    EXPECT_FALSE(shown->goldGainValue->isHidden());
    EXPECT_FALSE(shown->imgViewGold->isHidden());
    EXPECT_EQ(shown->goldGainValue->text(), "+1");
    play("screenshot " + picture("final-score.png") + "\n");
    shown.reset();

    // A slow replay, no find within a chain of the one before: a lower score, one figure again;
    // the own row and the server keep the quick play's best.
    play("tap id:playAgainButton\n");
    ASSERT_NO_FATAL_FAILURE(findAll(7));
    shown = panel();
    ASSERT_NE(shown, nullptr);
    const std::int64_t slow = topBarScore();
    ASSERT_GT(slow, 0);
    ASSERT_LT(slow, quick);
    EXPECT_EQ(shownNumber(shown->finalScoreText->text()), slow);
    EXPECT_EQ(ownRow(*shown), quick);
    EXPECT_EQ(serverBest(), quick);
    shown.reset();

    // A new launch shows the best the server keeps: the player's score and the scene's total.
    endSession();
    GameSession again(sessionOptions(), &server());
    ASSERT_TRUE(again.boot().ok());
    ASSERT_TRUE(again.runToReady());
    auto kept = UserModel::shared()->sceneScores();
    ASSERT_TRUE(kept);
    ASSERT_TRUE(kept->count(kMission));
    EXPECT_EQ(kept->at(kMission)->score, quick);
    auto mission = HOGModel::shared()->getMissionVO(std::stoi(kMission));
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->total_score, quick);
}

// A play by touch that lifts the player from level 3 to 4: the server pays the level's 400 silver
// and 1 gold in the play's save, the bars show them as the reply brings them, the level-up popup
// names them, and closing it with its cross pays nothing more; the energy maximum is level 4's on
// both sides.
TEST_F(SceneScoreSession, ALevelReachedIsPaidOnceByTheServerAndShownByTheBars)
{
    std::filesystem::create_directories(server().contentFolder() / "players");
    std::ofstream(server().contentFolder() / "players" / "nearfour.json") << R"({"user": {"xp": 440}})";
    play("server player nearfour\n");
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nledger before\n");
    auto held = [&](const char* key) {
        auto state = server().playerState();
        return state ? numberOf((*state)["user"][key]) : -1;
    };
    const std::int64_t silverBefore = held("ingame_cash"), goldBefore = held("real_cash");
    ASSERT_EQ(UserModel::shared()->level(), 3);

    play("select-panel 101\nadvance 1\ntap id:tilePlay-1001\nadvance 0.5\ndialogue close within 20\n");
    ASSERT_NO_FATAL_FAILURE(findAll(1));
    auto shown = panel();
    ASSERT_NE(shown, nullptr);
    const std::int64_t silverPaid = silverBefore + shown->progress->cash_reward + 400;
    const std::int64_t goldPaid = goldBefore + shown->progress->goldEarned() + 1;
    EXPECT_EQ(held("ingame_cash"), silverPaid);
    EXPECT_EQ(held("real_cash"), goldPaid);
    EXPECT_EQ(held("max_energy"), 28);
    shown.reset();
    play("ledger paid\ntap id:returnToGardenButton\nadvance 3\ndialogue next\nadvance 1\ndialogue done\nadvance 2\n"
         "wait view id:levelUp.cross within 10\nstate tutorialPopups\n");
    const std::string out = session().output();
    EXPECT_NE(out.find(R"("level":"4")"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("silver":"400")"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("gold":"1")"), std::string::npos) << out;
    play("tap id:levelUp.cross\nadvance 2\nledger closed\n");
    EXPECT_EQ(held("ingame_cash"), silverPaid) << "paid once";
    EXPECT_EQ(held("real_cash"), goldPaid) << "paid once";
    EXPECT_EQ(UserModel::shared()->maxEnergy(), 28);
}

// A blitz round in a neighbour's garden, run out by touch: its result lists the silver, the
// experience and the gold the server paid for it, each beside its icon, and the gold is the server's.
TEST_F(SceneScoreSession, ABlitzResultShowsEachRewardBesideItsIconAndTheGoldTheServerPaid)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\n");
    const std::int64_t goldBefore = serverGold();
    play("play-blitz 1101 10002\nscene-wait playing within 30\nadvance 1.5\ntap id:blitzStartButton\nadvance 62\n"
         "expect view id:FinalScorePanelBlitz\n");
    auto blitz = std::dynamic_pointer_cast<FinalScorePanelBlitz>(
        ViewManager::sharedInstance()->getPopupIfOpen(FinalScorePanelBlitz::kClassName));
    ASSERT_NE(blitz, nullptr);
    const std::int64_t paid = serverGold() - goldBefore;
    ASSERT_GT(paid, 0) << "the round's gold";
    EXPECT_EQ(UserModel::shared()->realCash(), serverGold());
    struct Shown {
        const char* name;
        std::shared_ptr<ImageView> icon;
        std::shared_ptr<Label> figure;
    };
    for (const Shown& reward : { Shown { "silver", blitz->imgViewCoin, blitz->coinText },
             Shown { "experience", blitz->imgViewXP, blitz->repText },
             Shown { "gold", blitz->imgViewGold, blitz->goldText } }) {
        SCOPED_TRACE(reward.name);
        ASSERT_TRUE(reward.icon && reward.figure);
        EXPECT_FALSE(reward.icon->isHidden());
        EXPECT_NE(reward.icon->image(), nullptr) << "its icon";
        EXPECT_FALSE(reward.figure->isHidden());
        EXPECT_EQ(reward.figure->text().rfind("+", 0), 0u) << reward.figure->text();
        // The icon stands beside its figure, on the same line.
        const Rect icon = reward.icon->frame(), figure = reward.figure->frame();
        EXPECT_LE(icon.origin.x + icon.size.width, figure.origin.x + 1);
        EXPECT_LT(std::abs((icon.origin.y + icon.size.height / 2) - (figure.origin.y + figure.size.height / 2)), 4);
    }
    EXPECT_EQ(blitz->goldText->text(), "+" + std::to_string(paid));
    play("screenshot " + picture("blitz-result.png") + "\ntap id:blitzHomeButton\nscene-wait garden within 10\n");
}

// The combo of the scene's top bar, on each device, with the edition's caption: a chain of up
// to 99 finds shows whole at the label's own size.
class SceneComboLabel : public GameSessionFixture, public ::testing::WithParamInterface<const char*> {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.device = GetParam();
        return options;
    }
};

TEST_P(SceneComboLabel, AChainOfUpTo99FitsItsLabel)
{
    ASSERT_TRUE(session().runToReady());
    auto bar = HogTopHudController::getInstance();
    auto combo = bar->comboText;
    ASSERT_NE(combo, nullptr);
    for (int value : { 2, 9, 13, 99 }) {
        bar->updateComboWithValue(value);
        ASSERT_FALSE(combo->isHidden());
        EXPECT_EQ(combo->text().rfind(std::to_string(value) + "X ", 0), 0u) << combo->text();
        EXPECT_GT(combo->text().size(), std::to_string(value).size() + 2) << "the caption";
        EXPECT_LE(combo->sizeThatFits({ 1e6, 1e6 }).width, combo->frame().size.width)
            << "\"" << combo->text() << "\" is cut";
    }
    bar->updateComboWithValue(1);
}

INSTANTIATE_TEST_SUITE_P(Devices, SceneComboLabel, ::testing::Values("ipad", "phone"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// On a phone the scene zooms and scrolls, and finding the listed items brings each into sight:
// whatever moved it (the finds, the hint's zoom-out), the view never shows past the scene's
// edges, so no flat grey comes into the picture.
class ScenePhoneEdges : public SceneScoreSession {
protected:
    GameSessionOptions sessionOptions() const override
    {
        GameSessionOptions options;
        options.device = "phone1x";
        return options;
    }
    void expectInsideTheScene(const char* when)
    {
        auto zoom = UIHOGScene::sharedInstance()->zoomView();
        ASSERT_NE(zoom, nullptr);
        const Point offset = zoom->contentOffset();
        const Point most = zoom->maximumContentOffset();
        EXPECT_TRUE(offset.x >= -0.01 && offset.y >= -0.01 && offset.x <= most.x + 0.01 && offset.y <= most.y + 0.01)
            << when << ": offset " << offset.x << ", " << offset.y << " beyond 0..(" << most.x << ", " << most.y
            << ") at zoom " << zoom->zoomScale();
    }
};

TEST_F(ScenePhoneEdges, FindingEveryItemKeepsTheViewInsideTheScene)
{
    ASSERT_TRUE(session().runToReady());
    play("advance 2\nselect-panel 101\nadvance 1\ntap id:tilePlay-1001\nadvance 1\ntap id:tilePlay-1001\n"
         "advance 0.5\ndialogue close within 20\nscene-wait playing within 10\nadvance 1.5\n");
    expectInsideTheScene("at the start");
    for (int find = 1; find <= 12 && !ViewManager::sharedInstance()->isPopupVisible("FinalScorePanel"); ++find) {
        if (SceneModel::shared() && SceneModel::shared()->getValidItemsCurrentlySeeking().empty())
            break;
        play("tap-listed 1\nadvance 1\n");
        expectInsideTheScene(("find " + std::to_string(find)).c_str());
    }
    play("screenshot " + picture("scene-edges.png") + "\n");
    UIHOGScene::sharedInstance()->zoomOut();
    play("advance 1\n");
    expectInsideTheScene("after the zoom-out");
}

} // namespace
} // namespace tessaly::test
