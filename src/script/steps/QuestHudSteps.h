#pragma once

namespace tessaly {

class ScriptPlayer;

// The member "questhud" of "state": the quest icons from the top (qid, y, picture, check mark,
// banner text and whether the banner shows), the banner cycle, the arrows, the open reminder's
// rows and labels, and the character dialogue.
class QuestHudSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
