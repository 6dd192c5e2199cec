#pragma once

#include "foundation/Value.h"

namespace tessaly {

class ScriptPlayer;

// The character dialogue, the quest reward popup, the top bar's tooltips, the blitz help and the
// help page in scripts. Steps: "dialogue next|done|close [within S]" (close waits for an open
// dialogue, reads it to the end and waits until it has gone), "quest-popup dialogue QID
// intro|outro" and "quest-popup reward QID" (open them for a quest the quest manager holds, as a
// tap on its icon does), "quest-popup blitz-help [MID]" and "quest-popup help". The member
// "questpopups" of "state" reports all of them; dialogueState() and rewardState() are the parts
// the quest heads-up display's state shows too.
class QuestPopupSteps {
public:
    static void attach(ScriptPlayer& player);

    // The dialogue: open, mode, type, page and pages, text, both speakers (art, centre, shown,
    // mirrored), the bubble's mirroring, the next and done buttons, the speech panel.
    static Value dialogueState();
    // The open reward popup: layout, texts, which parts show, the building's tile.
    static Value rewardState();
    static Value state();
};

} // namespace tessaly
