#pragma once

#include <functional>
#include <memory>

namespace tessaly {

class ActionObject;
class CharacterConversationControllerDelegate;

// The character dialogues around a hidden-object scene, for the scene coordinator (before the
// scene) and the score panel (after it): the dialogue overlay in scene mode on the scene layer,
// with the game font, and a delegate that hands the closing type on. One link serves one game's
// scene play and goes with it: a dialogue still waiting to close then never reaches a later game.
class QuestDialogueLink {
public:
    QuestDialogueLink();
    ~QuestDialogueLink();
    QuestDialogueLink(const QuestDialogueLink&) = delete;
    QuestDialogueLink& operator=(const QuestDialogueLink&) = delete;

    // Opens the action's dialogue of that type (0 before the scene, 1 after it); `closed` hears the
    // type when the dialogue has closed (at once when it has nothing to say).
    void showSceneDialogue(std::shared_ptr<ActionObject> action, int type, std::function<void(int type)> closed);

private:
    // The dialogue holds its delegate weakly; the one waiting is kept here (one dialogue at a time).
    std::shared_ptr<CharacterConversationControllerDelegate> m_waiting;
};

} // namespace tessaly
