#pragma once

#include <functional>
#include <memory>

namespace tessaly {

class ActionObject;

// The character dialogues around a hidden-object scene, for the scene coordinator (before the
// scene) and the score panel (after it): the dialogue overlay in scene mode on the scene layer,
// with the game font, and a delegate that hands the closing type on.
namespace QuestDialogueLink {

// Opens the action's dialogue of that type (0 before the scene, 1 after it); `closed` hears the
// type when the dialogue has closed (at once when it has nothing to say).
void showSceneDialogue(std::shared_ptr<ActionObject> action, int type, std::function<void(int type)> closed);

// Forgets the delegate of a dialogue still waiting to close: the scene play it belonged to has
// ended, and its closing must not reach the next one.
void forgetWaitingDialogue();

} // namespace QuestDialogueLink

} // namespace tessaly
