#pragma once

namespace tessaly {

class ScriptPlayer;

// The tutorial's popups and the level-up popup:
//   "tutorial-popup welcome"       the welcome as the tutorial opens it (no data)
//   "tutorial-popup garden-name"   the garden-name popup as the top bar's name opens it
//   "tutorial-popup name TEXT"     types TEXT into the garden name as a player does (the field
//                                  edits, keeps at most 25 characters, ends editing)
//   "tutorial-popup hint TYPE"     the hint unlock of type 1, 2 or 3
//   "tutorial-popup level-up"      the level-up popup of the player's level, queued as the
//                                  player model queues it
//   "tutorial-popup close NAME"    closes the open popup of that class name
// "state tutorialPopups": the open ones among the four with what they show.
class TutorialPopupSteps {
public:
    static constexpr const char* kStateName = "tutorialPopups";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
