#pragma once

namespace tessaly {

class ActionManager;
class GameSession;
class ViewManager;

// The game's classes by name, each folder's from its own registration file (this one registers
// no class itself): every action the game runs by class name.
void registerAppActions(ActionManager& manager);
// Every popup class the view manager opens by name and makes without the game's session.
void registerAppPopups(ViewManager& manager);
// The popups made with what they reach of the game's session: the quests' and the tutorial's.
void registerSessionPopups(ViewManager& manager, GameSession& session);

} // namespace tessaly
