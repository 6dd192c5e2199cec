// The runtime quest and action objects: their texts, dialogue flags and loads, and updates.
#include "src/quests/QuestFixture.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Builds quest objects from the fixture's quest records, either directly through initWithQuestVO
// or through the manager, which merges them with the quests it already holds. Building an action
// with a dialogue asks the stream for its file, and nothing arrives until a test calls deliver, so
// a test can replace an action before or after its steps load.
class QuestObjectTest : public QuestFixture {
protected:
    // kind carries its own trailing underscore: "interstitial_" and "story_1" give
    // Interstitials/XML/zh_cn/interstitial_story_1.xml. A misspelt kind would make a check for
    // zero requests pass without testing anything.
    static std::string dialogueKey(const char* kind, const char* name)
    {
        return std::string("Interstitials/XML/zh_cn/") + kind + name + ".xml";
    }

    // Someone waiting for the steps before a scene.
    class Waiter : public InterestialsTextLoaded {
    public:
        void interestialsTextLoadedForActionObject(ActionObject& action) override
        {
            // The step count is read during the call, so "story_1:2" also proves that the steps
            // were in place before the waiter was told.
            told.push_back(action.questActionName + ":" + std::to_string(action.introInterstitialsArray.size()));
        }
        std::vector<std::string> told;
    };

    static std::vector<std::uint8_t> bytes(const std::string& text) { return { text.begin(), text.end() }; }
    // Two s elements, hence the 2 in the waiter's "story_1:2".
    static constexpr const char* kTwoSteps = "<root><dialog><s next_step_delay=\"0\"><char_by_name>a</char_by_name>"
                                             "<text>x</text></s><s next_step_delay=\"1\"><char_by_name>b</char_by_name>"
                                             "<text>y</text></s></dialog></root>";
};

TEST_F(QuestObjectTest, TheTenTextsComeFromTheQuestTextFile)
{
    auto full = QuestObject::initWithQuestVO(*quest("1", "full", "1", { { "1" } }));
    const std::pair<std::string, std::string> texts[]
        = { { full->title, "标题" }, { full->introCharacter, "掌柜" }, { full->outroCharacter, "向导" },
              { full->hint, "提示" }, { full->introDialogues, "开始" }, { full->outroDialogues, "" },
              { full->rewardText, "奖励" }, { full->actionsDictionary["1"]->description, "描述" } };
    for (const auto& [got, want] : texts)
        EXPECT_EQ(got, want);
    EXPECT_TRUE(full->actionsDictionary["1"]->showIntroIntersticial);
    EXPECT_FALSE(full->actionsDictionary["1"]->showOutroIntersticial);
    EXPECT_EQ(full->state, QuestObject::kStateNew);

    // Without texts: each text is its key, and no dialogue is flagged or loaded.
    const std::size_t requests = stream->requests().size();
    auto bare = QuestObject::initWithQuestVO(*quest("2", "nameless", "1", { { "1" } }));
    EXPECT_EQ(bare->title, "nameless.title");
    EXPECT_EQ(bare->outroDialogues, "nameless.outro_description");
    EXPECT_EQ(bare->actionsDictionary["1"]->description, "nameless.action_1.desc");
    // The key that stands in for a missing text is itself not empty, yet it must not count as a
    // dialogue.
    EXPECT_FALSE(bare->actionsDictionary["1"]->showIntroIntersticial);
    EXPECT_FALSE(bare->actionsDictionary["1"]->showOutroIntersticial);
    // Comparing the total catches a load under any name. It was taken after the first quest was
    // built, so that quest's own requests do not count.
    EXPECT_EQ(stream->requests().size(), requests);
}

TEST_F(QuestObjectTest, AnActionIsNamedByItsSortOrderNotItsPlace)
{
    // The actions are listed as 2, then 1, so a name taken from the place would call the first one
    // story_1 instead of story_2.
    auto story = QuestObject::initWithQuestVO(*quest("1", "story", "1", { { "2" }, { "1" } }));
    auto second = story->actionsDictionary["2"];
    ASSERT_TRUE(second);
    EXPECT_EQ(second->questActionName, "story_2");
    EXPECT_EQ(second->description, "再寻");
    EXPECT_FALSE(second->showIntroIntersticial);
    EXPECT_TRUE(second->showOutroIntersticial);
    // Each flag decides its own file: action 2 has only a dialogue after it, action 1 has one
    // before it.
    EXPECT_EQ(stream->requestCount(dialogueKey("post_interstitial_", "story_2")), 1u);
    EXPECT_EQ(stream->requestCount(dialogueKey("interstitial_", "story_2")), 0u);
    EXPECT_EQ(stream->requestCount(dialogueKey("interstitial_", "story_1")), 1u);
    EXPECT_TRUE(story->compare(*QuestObject::initWithQuestVO(*quest("2", "other", "9", {}))))
        << "priorities compare as text: 1 before 9";
}

TEST_F(QuestObjectTest, AnUpdateKeepsTheShownMarkAndRewardsAndLoadsAnew)
{
    Value rewarded = questValue("1", "story", "1", { { "1" } });
    rewarded.set("reward_vos", Value::array({ typed("QuestRewardVO", { { "qrid", "r1" }, { "reward_type", "1" } }) }));
    manager()->updateQuestsWithArray({ decoded(rewarded).recordAs<QuestVO>() });
    auto old = held("1")->actionsDictionary["1"];
    old->isIntroInterstitialShown = true;
    // deliver returns how many waiting requests it answered, here the single one made by the first
    // update.
    EXPECT_EQ(stream->deliver(dialogueKey("interstitial_", "story_1"), bytes(kTwoSteps)), 1u);
    ASSERT_TRUE(old->isIntroInterestialsLoaded);

    Value again = questValue("1", "story", "1", { { "1", "1", "1001", 1 } });
    // This time the record carries no rewards, so the one reward found below can only come from
    // the quest held before.
    again.set("reward_vos", Value());
    manager()->updateQuestsWithArray({ decoded(again).recordAs<QuestVO>() });
    auto renewed = held("1")->actionsDictionary["1"];
    // The action is replaced, not edited, so whatever must survive an update has to be copied
    // across. The shown mark is; the loaded steps are not.
    EXPECT_NE(renewed, old);
    EXPECT_TRUE(renewed->isIntroInterstitialShown);
    EXPECT_FALSE(renewed->isIntroInterestialsLoaded) << "its steps load anew";
    // The count covers every request made for the key, including the one already answered.
    EXPECT_EQ(stream->requestCount(dialogueKey("interstitial_", "story_1")), 2u);
    EXPECT_EQ(held("1")->rewardsDictionary.size(), 1u);
    EXPECT_EQ(held("1")->state, QuestObject::kStateStarted);
    EXPECT_FALSE(manager()->hasIntroIntersticials(1001)) << "shown once, not offered again";
}

TEST_F(QuestObjectTest, AWaitingSceneFollowsTheActionThatReplacesIt)
{
    manager()->updateQuestsWithArray({ quest("1", "story", "1", { { "1" } }, 0, "1") });
    auto waiter = std::make_shared<Waiter>();
    auto action = manager()->hasIntroIntersticials(1001);
    ASSERT_TRUE(action);
    // The action holds its delegate weakly, as expired() below shows, so the local waiter has to
    // stay owned here until the file arrives.
    action->interestialsDelegate = waiter;
    // The scene's start reply carries the quest again before the file arrives.
    manager()->updateQuestsWithArray({ quest("1", "story", "1", { { "1" } }, 0, "1") });
    // Both requests are still open, one from the first action and one from its replacement, so a
    // single delivery answers two. The waiter must still hear only once.
    EXPECT_EQ(stream->deliver(dialogueKey("interstitial_", "story_1"), bytes(kTwoSteps)), 2u);
    EXPECT_EQ(waiter->told, std::vector<std::string> { "story_1:2" }) << "told once, by the action now held";
    EXPECT_TRUE(held("1")->actionsDictionary["1"]->isIntroInterestialsLoaded);
    // The waiter is still alive at this point, so an expired delegate means the action let go of
    // it after telling it.
    EXPECT_TRUE(held("1")->actionsDictionary["1"]->interestialsDelegate.expired());
}

} // namespace
} // namespace tessaly::test
