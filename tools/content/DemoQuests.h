#pragma once

#include "ContentBuilder.h"
#include "LocalText.h"
#include "foundation/Value.h"

#include <string>
#include <string_view>

namespace tessaly::content {

class TextFileWriter;

// The demo quests: the server's quest records ("quest.getAllAvailableQuests" in its wire form,
// typed QuestVO records), the cheat replies, the quests' texts in both language folders, and
// the dialogue files of the story quests' actions.
class DemoQuests {
public:
    // The tea-house story quest: two plays of mission 1001 finish it.
    static constexpr const char* kStoryQuestId = "3";
    static constexpr const char* kStoryQuestName = "chapter1story1";

    static Value questRecords();
    static Value questsReply();
    // The quest texts of the quest text file ("<name>.title", "<name>.action_<n>.desc" ...).
    static void addTexts(TextFileWriter& writer, Language language);
    // "Interstitials/XML/<language>/<kind><quest>_<n>.xml".
    static std::string dialogueKey(Language language, std::string_view kind, std::string_view questActionName);

    // The replies and the dialogue files.
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
