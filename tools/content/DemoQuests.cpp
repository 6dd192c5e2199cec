/*
 * Keeps a small table of quests and turns it into the data a client asks for: reply records,
 * localized texts and dialogue XML. Replies and dialogue files go into the builder through addTo,
 * while the texts are written separately by addTexts into a writer the caller owns, once per
 * language. Both paths read the same table, so an action's intro and outro flags decide the flag
 * texts as well as which dialogue files exist. Quest names link the parts: they form the text
 * groups, the icon paths, the dialogue file names and the lookup of the quest giver.
 */
#include "DemoQuests.h"

#include "DemoGameData.h"
#include "ReplyValues.h"
#include "TextFileWriter.h"
#include "XmlEscape.h"

#include <utility>
#include <vector>

namespace tessaly::content {

namespace {

// One step of a quest. The ids and numbers are strings because they are copied into the reply
// record in that form. The intro and outro flags say whether a dialogue file is made for before
// and after the step.
struct DemoAction {
    const char* sortOrder;
    const char* type; // 1 play a mission, 3 buy a decoration
    const char* objectId;
    const char* value;
    bool intro;
    bool outro;
    LocalText description;
};

// The meaning of value follows type: an amount for silver, otherwise the id of the building or
// mission. Quest 3 has one of each: "1000" silver, building "1002" and mission "1002".
struct DemoReward {
    const char* qrid;
    const char* type; // 1 silver, 3 a building, 5 a mission
    const char* value;
};

// A quest needs at least one action, because addTexts takes the hint from the first one. The name
// must be unique and fit for a file name, as it becomes the text group and a part of the icon and
// dialogue paths.
struct DemoQuest {
    const char* qid;
    const char* name;
    const char* priority;
    int startTime;
    const char* questType; // "1" a story quest
    const char* stid;
    const char* autoComplete;
    std::vector<DemoAction> actions;
    std::vector<DemoReward> rewards;
    LocalText title;
    LocalText intro; // pages "###", line breaks "~~"; empty: no introduction
    LocalText outro; // empty: no conclusion
};

// The table is built on the first call and then shared by reference, so the strings its entries
// point to stay valid for the whole run. The order matters: questRecords keeps it, and the V2
// cheat reply answers with the first entry.
const std::vector<DemoQuest>& demoQuests()
{
    static const std::vector<DemoQuest> quests = {
        { "1", "quest_first_building", "2", 1, "0", "101", "0",
            { { "1", "3", "1001", "1", false, false, { "购买一座石灯笼。", "購買一座石燈籠。" } } },
            { { "101", "1", "500" } }, { "第一座建筑", "第一座建築" },
            { "花园需要一点光亮。~~去商店看看吧！", "花園需要一點光亮。~~去商店看看吧！" },
            { "石灯笼真漂亮！", "石燈籠真漂亮！" } },
        { "2", "quest_first_scene", "6", 1, "0", "101", "0",
            { { "1", "1", "1002", "1", false, false, { "完成“荷塘月色”场景。", "完成「荷塘月色」場景。" } } },
            { { "201", "1", "300" } }, { "初次寻宝", "初次尋寶" },
            { "荷塘边好像藏着什么东西。", "荷塘邊好像藏著什麼東西。" }, { "", "" } },
        { DemoQuests::kStoryQuestId, DemoQuests::kStoryQuestName, "3", 1, "1", "101", "1",
            { { "1", "1", "1001", "2", true, true, { "在“茶馆清晨”里寻宝两次。", "在「茶館清晨」裡尋寶兩次。" } } },
            { { "301", "1", "1000" }, { "302", "3", "1002" }, { "303", "5", "1002" } }, { "茶馆的秘密", "茶館的秘密" },
            { "茶馆里丢了东西，真叫人着急。###客官能帮我找一找吗？",
                "茶館裡丟了東西，真叫人著急。###客官能幫我找一找嗎？" },
            { "太感谢你了！~~送你一盆盆景，留个纪念。", "太感謝你了！~~送你一盆盆景，留個紀念。" } },
        { "4", "garden_caretaker", "5", 0, "0", "101", "1",
            { { "1", "3", "1008", "1", false, false, { "购买一张石凳。", "購買一張石凳。" } } },
            { { "401", "1", "200" } }, { "花园管家", "花園管家" }, { "", "" }, { "", "" } },
        { "5", "crystal_clock_tower", "4", 1, "0", "105", "0",
            { { "1", "1", "1301", "1", false, false, { "完成“时光钟楼”场景。", "完成「時光鐘樓」場景。" } } },
            { { "501", "1", "800" }, { "502", "3", "1301" } }, { "时光之谜", "時光之謎" },
            { "钟楼里的时间停住了。", "鐘樓裡的時間停住了。" }, { "", "" } },
        { "6", "chapter1grind1b", "7", 1, "1", "101", "0",
            { { "3", "1", "1001", "3", false, true,
                { "在“茶馆清晨”里再寻宝三次。", "在「茶館清晨」裡再尋寶三次。" } } },
            { { "601", "1", "600" } }, { "茶馆常客", "茶館常客" }, { "", "" },
            { "你已经是茶馆的常客了。", "你已經是茶館的常客了。" } },
    };
    return quests;
}

// clang-format off
constexpr DemoQuests::Character kCharacters[] = {
    { "gardener", { "园丁老周", "園丁老周" } },
    { "pond_girl", { "莲儿", "蓮兒" } },
    { "shopkeeper", { "茶馆掌柜", "茶館掌櫃" } },
    { "caretaker", { "老管家", "老管家" } },
    { "clockmaker", { "钟表匠", "鐘錶匠" } },
    { "tea_guest", { "茶客阿福", "茶客阿福" } },
    { "guide", { "向导小青", "嚮導小青" } },
    { "Zezadad", { "长老", "長老" } },
};
// clang-format on

struct QuestGiver {
    // Both names are plain keys that nothing checks: quest must equal a DemoQuest name and
    // character the art of an entry in kCharacters.
    std::string_view quest;
    std::string_view character;
};

// A new quest needs a line here too, or giverOf falls back to the shopkeeper without any error.
constexpr QuestGiver kQuestGivers[] = {
    { "quest_first_building", "gardener" },
    { "quest_first_scene", "pond_girl" },
    { DemoQuests::kStoryQuestName, "shopkeeper" },
    { "garden_caretaker", "caretaker" },
    { "crystal_clock_tower", "clockmaker" },
    { "chapter1grind1b", "tea_guest" },
};

Value actionRecord(const DemoQuest& quest, const DemoAction& action)
{
    // The action's own id is the quest id followed by the sort order with no separator: quest "6"
    // with sort order "3" gives "63". With longer ids two pairs could meet, as "1" + "11" and "11"
    // + "1" do.
    return record("ActionVO",
        { { "quid", std::string(quest.qid) + action.sortOrder }, { "qid", quest.qid }, { "qName", quest.name },
            { "action_type", action.type }, { "action_value", action.value }, { "object_type", "" },
            { "object_id", action.objectId }, { "completed_count", 0 }, { "action_sort_order", action.sortOrder } });
}

Value rewardRecord(const DemoQuest& quest, const DemoReward& reward)
{
    // A building reward also carries a nested definition whose did is the building's id; reward
    // 302 gives mdVO { did: "1002" } beside an empty decoVO. Other types send an empty value. The
    // string_view makes this a comparison of text, since two const char* would be compared by
    // address.
    Value definition = std::string_view(reward.type) == "3"
        ? keyed({ { "decoVO", Value() }, { "mdVO", keyed({ { "did", reward.value } }) } })
        : Value();
    return record("QuestRewardVO",
        { { "reward_type", reward.type }, { "reward_value", reward.value }, { "qrid", reward.qrid },
            { "qid", quest.qid }, { "reward_definition", definition } });
}

// A dialogue of two speakers: the quest's giver on the left, the player's guide on the right.
std::string dialogueXml(Language language, bool before, std::string_view giver)
{
    const bool simplified = language == Language::Simplified;
    // The two lines are in speaking order. "guide" must stay the art name used in kCharacters, as
    // the dialogue refers to its speakers by that name.
    const std::pair<std::string_view, std::string> lines[] = {
        { giver,
            before ? (simplified ? "客官，您来得正好！" : "客官，您來得正好！")
                   : (simplified ? "找到了，太感谢了！" : "找到了，太感謝了！") },
        { "guide",
            before ? (simplified ? "别着急，我们一起找找。" : "別著急，我們一起找找。")
                   : (simplified ? "不客气，下次再来喝茶。" : "不客氣，下次再來喝茶。") },
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<dialog>\n";
    bool left = true;
    for (const auto& [speaker, text] : lines) {
        // The spoken text is escaped but the speaker's name goes in as it stands, so art names
        // must not contain XML markup characters.
        xml += std::string("<step next_step_delay=\"0\"><char_by_name side=\"") + (left ? "left" : "right")
            + "\" exit_after=\"0\" frame=\"1\">" + std::string(speaker) + "</char_by_name><text>" + escapeXmlText(text)
            + "</text></step>\n";
        // The sides alternate from step to step, so the first line stands on the left and the
        // second on the right.
        left = !left;
    }
    xml += "</dialog>\n</root>\n";
    return xml;
}

} // namespace

std::span<const DemoQuests::Character> DemoQuests::characters()
{
    // The span points at a constant array with static storage, so callers may keep it.
    return kCharacters;
}

std::string_view DemoQuests::giverOf(std::string_view questName)
{
    // A linear search over a handful of entries; the first match wins.
    for (const QuestGiver& giver : kQuestGivers)
        if (giver.quest == questName)
            return giver.character;
    return "shopkeeper";
}

Value DemoQuests::questRecords()
{
    Value list = Value::array();
    for (const DemoQuest& quest : demoQuests()) {
        Value actions = Value::array();
        for (const DemoAction& action : quest.actions)
            actions.append(actionRecord(quest, action));
        Value rewards = Value::array();
        for (const DemoReward& reward : quest.rewards)
            rewards.append(rewardRecord(quest, reward));
        // Both icon paths come from the quest's name, for example "quests/quest_first_scene_1.png"
        // and "quests/quest_first_scene_2.png". The mix of strings and numbers is part of the
        // reply's form: priority and quest_type are strings, start_time and count are numbers.
        list.append(record("QuestVO",
            { { "qid", quest.qid }, { "name", quest.name },
                { "icon_url1", std::string("quests/") + quest.name + "_1.png" },
                { "icon_url2", std::string("quests/") + quest.name + "_2.png" }, { "priority", quest.priority },
                { "start_time", quest.startTime }, { "redoable", "0" }, { "quest_type", quest.questType },
                { "mode", "0" }, { "stid", quest.stid }, { "auto_complete", quest.autoComplete }, { "count", 0 },
                { "action_vos", actions }, { "reward_vos", rewards } }));
    }
    return list;
}

Value DemoQuests::questsReply()
{
    return keyed({ { "dataVO", questRecords() } });
}

void DemoQuests::addTexts(TextFileWriter& writer, Language language)
{
    // The characters' names share one group and do not depend on the quests, so they are written
    // once per call.
    for (const Character& character : kCharacters)
        writer.add("characters", character.art, character.name.in(language));
    for (const DemoQuest& quest : demoQuests()) {
        writer.add(quest.name, "title", quest.title.in(language));
        // The same giver opens and closes the quest, in line with the first speaker addTo passes
        // to both dialogues.
        writer.add(quest.name, "intro_character", giverOf(quest.name));
        writer.add(quest.name, "outro_character", giverOf(quest.name));
        // The hint repeats the first action's description. front() on an empty vector is
        // undefined, hence the need for at least one action per quest.
        writer.add(quest.name, "hint", quest.actions.front().description.in(language));
        writer.add(quest.name, "intro_description", quest.intro.in(language));
        writer.add(quest.name, "outro_description", quest.outro.in(language));
        writer.add(quest.name, "reward_text", language == Language::Simplified ? "奖励" : "獎勵");
        for (const DemoAction& action : quest.actions) {
            // The group is numbered by the sort order, not by the position in the list: the single
            // action of chapter1grind1b has sort order "3" and gets "action_3.desc".
            const std::string group = std::string("action_") + action.sortOrder;
            writer.add(quest.name, group + ".desc", action.description.in(language));
            // These two flags must agree with the files addTo makes. Both read the same fields, so
            // a "1" here has its dialogue file there.
            writer.add(quest.name, group + ".intro_interstitial", action.intro ? "1" : "0");
            writer.add(quest.name, group + ".outro_interstitial", action.outro ? "1" : "0");
        }
    }
}

std::string DemoQuests::dialogueKey(Language language, std::string_view kind, std::string_view questActionName)
{
    // The kind brings its own trailing underscore: "interstitial_" with "chapter1story1_1" ends in
    // "interstitial_chapter1story1_1.xml".
    return "Interstitials/XML/" + std::string(languageCode(language)) + "/" + std::string(kind)
        + std::string(questActionName) + ".xml";
}

Status DemoQuests::addTo(ContentBuilder& builder)
{
    // The dataVO differs by command: a list of quests for the first two, a status object for the
    // last two. The V2 reply wraps a single record in an array to keep the list form.
    const std::pair<ServerCommand, Value> replies[] = {
        { ServerCommand::QuestGetAllAvailableQuests, questsReply() },
        // The cheats: the V2 trigger answers the quests it made, the others only that they ran.
        { ServerCommand::QuestCheatTriggerQuestV2, keyed({ { "dataVO", Value::array({ questRecords().at(0) }) } }) },
        { ServerCommand::QuestCheatTriggerQuest, keyed({ { "dataVO", keyed({ { "status", "ok" } }) } }) },
        { ServerCommand::QuestMockQuestData, keyed({ { "dataVO", keyed({ { "status", "ok" } }) } }) },
    };
    // The first failure is returned at once, and what was added before it is not taken back.
    if (Status added = DemoGameData::addReplies(builder, replies); !added)
        return added;
    // With the present table each language gets three files: intro and outro for chapter1story1_1,
    // and an outro for chapter1grind1b_3.
    for (Language language : kLanguages) {
        for (const DemoQuest& quest : demoQuests()) {
            for (const DemoAction& action : quest.actions) {
                const std::string name = std::string(quest.name) + "_" + action.sortOrder;
                if (action.intro) {
                    if (Status added = builder.addAsset(dialogueKey(language, "interstitial_", name),
                            dialogueXml(language, true, giverOf(quest.name)));
                        !added)
                        return added;
                }
                if (action.outro) {
                    if (Status added = builder.addAsset(dialogueKey(language, "post_interstitial_", name),
                            dialogueXml(language, false, giverOf(quest.name)));
                        !added)
                        return added;
                }
            }
        }
    }
    return {};
}

} // namespace tessaly::content
