#pragma once

#include "ContentBuilder.h"
#include "LocalText.h"
#include "foundation/Value.h"

#include <span>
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

    // A character of the quests: the art "<art>.png" and the name the dialogues show for it
    // ("characters.<art>" of the quest texts).
    struct Character {
        std::string_view art;
        LocalText name;
    };
    // Every quest giver and every speaker of the dialogue files.
    static std::span<const Character> characters();
    // Who gives a quest (its dialogues' first speaker); the shopkeeper for a quest not listed.
    static std::string_view giverOf(std::string_view questName);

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
