#pragma once

// The quest manager on the player fixture's gateway (calls are held and answered by hand), with
// the quest texts of a small file, a recording resource stream for the dialogue files and a
// recording display that also stands in for the quest icons.

#include "AssetManager/RecordingResourceStream.h"
#include "amf/RecordRegistry.h"
#include "quests/QuestManager.h"
#include "quests/QuestRegistration.h"
#include "quests/QuestSession.h"
#include "quests/QuestVO.h"
#include "quests/fakes/RecordingQuestDisplay.h"
#include "server/texts/UITextManager.h"
#include "src/server/player/PlayerFixture.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tessaly::test {

// One action of a test quest: sort order, type, object, completed count, value.
struct TestAction {
    std::string sortOrder;
    std::string type = "1";
    std::string objectId = "1001";
    int completed = 0;
    std::string value = "1";
};

class QuestFixture : public PlayerFixture {
protected:
    QuestFixture()
    {
        registerQuestRecords(*sharedRecordRegistry());
        registerQuestActions(*m_actions);
        makeQuestSession({});
        m_serverSession->objects().modelServices = ModelServices { stream, nullptr, nullptr };
        ProgramSettings::setLanguageFolder("zh_cn/");
        m_serverSession->objects().texts = std::make_shared<UITextManager>();
        UITextManager::existing()->initialize();
        const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>") + kTexts + "</root>";
        stream->deliver("xml/zh_cn/text_manager_quests.xml", { xml.begin(), xml.end() });
        player()->setUserId("u7");
    }

    ~QuestFixture() override
    {
        m_quests.reset();
        m_serverSession->objects().texts.reset();
    }

    // The quests' session anew with these parts: the recording display stands in for the game and
    // for the quest icons, and the server's services reach its quest manager.
    void makeQuestSession(QuestSession::Parts parts)
    {
        m_quests.reset();
        parts.display = display;
        m_quests = std::make_unique<QuestSession>(std::move(parts));
        manager()->setListener(display);
        ServerServices services = ServerServices::current();
        services.quests = manager();
        m_serverSession->objects().services = services;
    }
    // The quests' session ends with its icons and dialogue (before the screen they are on).
    void endQuestSession() { m_quests.reset(); }
    QuestSession& questSession() { return *m_quests; }

    static std::shared_ptr<QuestManager> manager() { return QuestManager::sharedInstance(); }

    // A quest record as the decoder delivers it.
    static Value questValue(const std::string& qid, const std::string& name, const std::string& priority,
        std::vector<TestAction> actions, int count = 0, const std::string& type = "0",
        const std::string& autoComplete = "0", const std::string& stid = "101")
    {
        Value list = Value::array();
        for (const TestAction& a : actions)
            list.append(typed("ActionVO",
                { { "qid", qid }, { "qName", name }, { "action_type", a.type }, { "object_id", a.objectId },
                    { "completed_count", a.completed }, { "action_value", a.value },
                    { "action_sort_order", a.sortOrder } }));
        return typed("QuestVO",
            { { "qid", qid }, { "name", name }, { "priority", priority }, { "count", count }, { "quest_type", type },
                { "auto_complete", autoComplete }, { "stid", stid }, { "start_time", 1 }, { "action_vos", list },
                { "reward_vos", Value::array() } });
    }

    static std::shared_ptr<QuestVO> quest(const std::string& qid, const std::string& name, const std::string& priority,
        std::vector<TestAction> actions, int count = 0, const std::string& type = "0",
        const std::string& autoComplete = "0")
    {
        return decoded(questValue(qid, name, priority, std::move(actions), count, type, autoComplete))
            .recordAs<QuestVO>();
    }

    static std::shared_ptr<QuestObject> held(const std::string& qid)
    {
        auto found = manager()->questsDictionary.find(qid);
        return found == manager()->questsDictionary.end() ? nullptr : found->second;
    }

    // The quest texts: "story" (action 1 has both dialogues, action 2 one after its scene) and
    // "full" (every text).
    static constexpr const char* kTexts
        = "<full><title>标题</title><intro_character>掌柜</intro_character>"
          "<outro_character>向导</outro_character><hint>提示</hint>"
          "<intro_description>开始</intro_description>"
          "<outro_description><![CDATA[]]></outro_description><reward_text>奖励</reward_text>"
          "<action_1><desc>描述</desc><intro_interstitial>1</intro_interstitial>"
          "<outro_interstitial>0</outro_interstitial></action_1></full>"
          "<story><title>茶馆</title><intro_description>甲###乙</intro_description>"
          "<outro_description></outro_description>"
          "<action_1><desc>寻宝</desc><intro_interstitial>1</intro_interstitial>"
          "<outro_interstitial>1</outro_interstitial></action_1>"
          "<action_2><desc>再寻</desc><intro_interstitial>0</intro_interstitial>"
          "<outro_interstitial>1</outro_interstitial></action_2></story>";

    std::shared_ptr<RecordingQuestDisplay> display = std::make_shared<RecordingQuestDisplay>();
    std::shared_ptr<RecordingResourceStream> stream = std::make_shared<RecordingResourceStream>();

private:
    std::unique_ptr<QuestSession> m_quests;
};

} // namespace tessaly::test
