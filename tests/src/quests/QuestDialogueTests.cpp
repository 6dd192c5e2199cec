// The dialogue files of quest actions: their path, their steps, and an empty dialogue for
// anything that cannot be read.
#include "quests/ActionInterstitialsGetTexts.h"
#include "src/quests/QuestFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tessaly::test {
namespace {

// Checks how dialogue XML becomes a list of steps, how the file's path is built, and what an
// action holds after its dialogue could not be read. The first two tests call the parser and the
// path function directly. The table test runs the real loading action twice, for the intro and the
// outro, answers through the recording stream, and then looks at the action and its waiter.
class QuestDialogueTest : public QuestFixture {
protected:
    class Waiter : public InterestialsTextLoaded {
    public:
        void interestialsTextLoadedForActionObject(ActionObject& action) override
        {
            // Each call adds the intro's size at that moment, so the list shows both how often the
            // waiter was told and what it would have seen.
            told.push_back(std::int64_t(action.introInterstitialsArray.size()));
        }
        std::vector<std::int64_t> told;
    };
};

TEST_F(QuestDialogueTest, StepsAreReadInOrderAndCutAtTheFirstAbsentValue)
{
    const Value steps = ActionInterstitialsGetTexts::parseDialogue(
        "<root><dialog>"
        "<a next_step_delay=\"1\"><char_by_name side=\"left\" exit_after=\"0\" frame=\"2\" "
        "flip=\"true\">甲</char_by_name>"
        "<text>你好</text><text>second</text></a>"
        "<b next_step_delay=\"2\"><char_by_name side=\"right\" exit_after=\"1\">乙</char_by_name><text>嗯</text></b>"
        "</dialog><dialog>"
        "<c next_step_delay=\"3\"><text>no speaker</text></c>"
        "<d next_step_delay=\"4\"><char_by_name>丙</char_by_name></d>"
        "<e><char_by_name exit_after=\"0\">丁</char_by_name><text>t</text></e>"
        "<f next_step_delay=\"5\"><char_by_name>戊</char_by_name><text>u</text></f>"
        "</dialog></root>");
    // Steps of both dialogs form one list. Step b has no frame, so it ends after flip, although
    // its side and text exist; an absent flip reads "false" and cuts nothing. Steps c and d,
    // lacking the speaker or the text element, are left out, while e lacks its first value and
    // stays as an empty dictionary. Of the two texts in a, the first counts.
    const Value expected = Value::array({
        Value::dictionary({ { "next_step_delay", "1" }, { "char_by_name", "甲" }, { "exit_after", "0" },
            { "flip", "true" }, { "frame", "2" }, { "side", "left" }, { "text", "你好" } }),
        Value::dictionary(
            { { "next_step_delay", "2" }, { "char_by_name", "乙" }, { "exit_after", "1" }, { "flip", "false" } }),
        Value::dictionary(),
        Value::dictionary({ { "next_step_delay", "5" }, { "char_by_name", "戊" } }),
    });
    EXPECT_EQ(steps, expected);
}

TEST_F(QuestDialogueTest, ThePathJoinsLanguageKindAndActionName)
{
    // The parts are joined as they stand, so the language folder must bring its own slash.
    EXPECT_EQ(ActionInterstitialsGetTexts::dialoguePath("zh_cn/", "post_interstitial_", "chapter1grind1b_3"),
        std::optional<std::string>("Interstitials/XML/zh_cn/post_interstitial_chapter1grind1b_3.xml"));
    for (const char* escaping : { "../secret_1", "a/../../b_1", "/etc/passwd_1", "a\\..\\b_1", "" })
        EXPECT_FALSE(ActionInterstitialsGetTexts::dialoguePath("zh_cn/", "interstitial_", escaping)) << escaping;
}

struct UnreadableCase {
    const char* name;
    const char* actionName; // the dialogue file's base, as the server's quest name makes it
    const char* bytes; // null: the load fails
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const UnreadableCase& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the fixture's own.
class UnreadableDialogueTest : public QuestDialogueTest, public ::testing::WithParamInterface<UnreadableCase> { };

// Both loads of an action run as an action object starts them; the quest holds that action.
TEST_P(UnreadableDialogueTest, AnUnreadableDialogueArrivesEmptyAndTheWaitingSceneIsTold)
{
    const UnreadableCase c = GetParam();
    manager()->updateQuestsWithArray({ quest("1", "q", "1", { { "1" } }) });
    auto action = held("1")->actionsDictionary["1"];
    ASSERT_TRUE(action);
    auto waiter = std::make_shared<Waiter>();
    action->interestialsDelegate = waiter;
    // The old entry makes the final check meaningful: the outro must be replaced by an empty
    // array, not just left alone.
    action->outroInterstitialsArray = Value::array({ Value("stale") });

    for (const auto& [id, kind] :
        { std::pair { 100001, "interstitial_" }, std::pair { 100002, "post_interstitial_" } }) {
        m_actions->execute<ActionInterstitialsGetTexts>(
            id, action, { .questActionName = c.actionName, .kind = kind, .questId = "1", .actionSortOrder = "1" });
        const std::string key = std::string("Interstitials/XML/zh_cn/") + kind + c.actionName + ".xml";
        if (!c.bytes)
            stream->fail(key);
        else
            stream->deliver(key, std::vector<std::uint8_t>(c.bytes, c.bytes + std::strlen(c.bytes)));
    }
    // One turn of the loop lets work queued by the two loads run before the results are read.
    loop().runOnce(0.005);
    // Exactly one entry: the waiter is told once, with no steps, and the outro's load doesn't tell
    // it again.
    EXPECT_EQ(waiter->told, std::vector<std::int64_t> { 0 });
    EXPECT_TRUE(action->isIntroInterestialsLoaded);
    EXPECT_EQ(action->introInterstitialsArray, Value::array());
    EXPECT_EQ(action->outroInterstitialsArray, Value::array());
    EXPECT_EQ(m_actions->runningCount(), 0u);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, UnreadableDialogueTest,
    ::testing::Values(UnreadableCase { "malformed", "q_1", "<root><dialog><a>" },
        UnreadableCase { "notUtf8", "q_1", "<root><dialog><a next_step_delay=\"\xff\xfe\"/></dialog></root>" },
        UnreadableCase { "failedLoad", "q_1", nullptr }, UnreadableCase { "climbsOut", "../q_1", "<root/>" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::test
