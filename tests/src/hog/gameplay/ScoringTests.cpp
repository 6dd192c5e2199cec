/*
 * Checks what a find is worth: the points per item taken from the mission, the chain that raises
 * them, and the timer that ends the chain. updateScoreAt() raises the chain count, queues the
 * award texts and plays the sounds, so most tests call it directly without tapping a clip. Sounds
 * and award entries pile up in shared lists, which have to be cleared before a step whose output
 * is compared.
 */
#include "GamePlayFixture.h"

#include "shell/effects/AwardEffectQueueObject.h"

namespace tessaly::test {
namespace {

class ScoringTests : public GamePlayFixture {
protected:
    // A play of six listed items with nothing waiting, the sounds so far cleared.
    void startSixItemPlay()
    {
        play({ "vase_1", "cup_2", "key_3", "lamp_4", "rotor_5", "junk_6" });
        sounds.clear();
        m_views->awardEffectQueue().clear();
    }
};

TEST_F(ScoringTests, ChainOfSevenFindsScoresAndSoundsByCount)
{
    startSixItemPlay();
    auto m = mode();
    struct Step {
        int count;
        const char* points;
        std::vector<std::string> sounds;
    };
    // The points are the count times the bonus of 83: 2 x 83 = 166 for the first find, 3 x 83 =
    // 249 for the second, up to 8 x 83 = 664. The bonus sound starts at count 3 and stays at its
    // fourth version from count 6 on.
    const Step steps[] = {
        { 2, "+166", { "ObjectFound" } },
        { 3, "+249", { "AdjacencyBonus1", "ObjectFound" } },
        { 4, "+332", { "AdjacencyBonus2", "ObjectFound" } },
        { 5, "+415", { "AdjacencyBonus3", "ObjectFound" } },
        { 6, "+498", { "AdjacencyBonus4", "ObjectFound" } },
        { 7, "+581", { "AdjacencyBonus4", "ObjectFound" } },
        { 8, "+664", { "AdjacencyBonus4", "ObjectFound" } },
    };
    EXPECT_EQ(m->scorePerItem, 166);
    EXPECT_EQ(m->scorePerBonus, 83);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.count);
        sounds.clear();
        m_views->awardEffectQueue().clear();
        m->updateScoreAt(100, 200);
        EXPECT_EQ(m->getItemBonusCount(), step.count);
        EXPECT_EQ(sounds, step.sounds);
        const auto& entries = m_views->awardEffectQueue().entries();
        ASSERT_EQ(entries.size(), step.count >= 3 ? 2u : 1u);
        EXPECT_EQ(entries[0]->message, step.points);
        EXPECT_EQ(entries[0]->timeOfCallback, 0);
        EXPECT_EQ(entries[0]->position.y, 200);
        if (step.count >= 3) {
            // A search that may match only at position 0 is a test for a prefix. The text names
            // one less than the count, so count 3 starts with "2X ".
            EXPECT_EQ(entries[1]->message.rfind(std::to_string(step.count - 1) + "X ", 0), 0u) << entries[1]->message;
            EXPECT_EQ(entries[1]->timeOfCallback, 2);
            EXPECT_EQ(entries[1]->position.y, 230);
            EXPECT_EQ(entries[1]->position.x, 100);
        }
        // One second is well inside the combo window, so the chain carries on to the next step.
        advance(1.0);
    }
}

TEST_F(ScoringTests, TheComboWindowClosesAtSixSeconds)
{
    struct Case {
        double gap;
        int count;
        const char* points;
    };
    // Just before six seconds the chain is still open and the second find gets 3 x 83 = 249. At
    // six it has closed, and the find counts as a first one again with 166.
    for (const Case& c : { Case { 5.9, 3, "+249" }, Case { 6.0, 2, "+166" } }) {
        SCOPED_TRACE(c.gap);
        startSixItemPlay();
        auto m = mode();
        m->updateScoreAt(10, 10);
        advance(c.gap);
        m_views->awardEffectQueue().clear();
        m->updateScoreAt(10, 10);
        EXPECT_EQ(m->getItemBonusCount(), c.count);
        EXPECT_EQ(awardTexts().front(), c.points);
        manager()->hideHOGScene();
    }
}

TEST_F(ScoringTests, PointsPerItemFromTheMission)
{
    struct Case {
        std::optional<std::string> base;
        std::optional<std::string> limit;
        int item;
    };
    // Whole-number division drops the rest: 1000 / 6 gives 166 and 1000 / 7 gives 142. A limit
    // that is zero, missing or not a number gives 0 points instead of a division by zero.
    const Case cases[] = {
        { "1000", "6", 166 },
        { "1000", "7", 142 },
        { "25", "1", 25 },
        { "1000", "0", 0 },
        { "1000", std::nullopt, 0 },
        { "1000", "lots", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit.value_or("(missing)"));
        EXPECT_EQ(GamePlayInterface::pointsPerItem(c.base, c.limit), c.item);
    }
    mission->hidden_items_limit = "7";
    startSixItemPlay();
    // The divisor is the mission's limit of 7 and not the six items in play; the bonus is half of
    // 142.
    EXPECT_EQ(mode()->scorePerItem, 142);
    EXPECT_EQ(mode()->scorePerBonus, 71);
}

TEST_F(ScoringTests, ThousandsShowWithGroupingAndTheTopBarAddsUp)
{
    mission->reward_base_score = "6000";
    startSixItemPlay();
    auto top = HogTopHudController::getInstance();
    mode()->updateScoreAt(5, 5);
    EXPECT_EQ(awardTexts(), (std::vector<std::string> { "+1,000" }));
    ASSERT_NE(top->scoreValue, nullptr);
    EXPECT_NE(top->scoreValue->text().find("1"), std::string::npos);
}

TEST_F(ScoringTests, ReleasingTheModeCancelsItsComboTimer)
{
    startSixItemPlay();
    auto m = mode();
    m->updateScoreAt(5, 5);
    TimerRef timer = m->_bonusTimer;
    ASSERT_TRUE(timer && timer->isValid());
    std::weak_ptr<GamePlayInterface> weak = m;
    m.reset();
    // This list owns the modes too. With it and the local pointer emptied, hiding the scene drops
    // the last owner, and the weak pointer can show it.
    played.clear();
    manager()->hideHOGScene();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(timer->isValid());
    // Runs past the six-second window, where a timer still alive would fire for a mode that is
    // gone.
    advance(7);
}

} // namespace
} // namespace tessaly::test
