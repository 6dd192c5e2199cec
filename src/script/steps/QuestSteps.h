#pragma once

namespace tessaly {

class ScriptPlayer;

// The member "quests" of "state": each quest the quest manager holds (qid, name, state, complete,
// automatic, priority, and its actions with their counts, dialogue flags and loaded steps), the
// conclusion queue, the conclusions started, and whether a refresh is pending.
class QuestSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
