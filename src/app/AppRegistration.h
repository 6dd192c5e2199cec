#pragma once

namespace tessaly {

class ActionManager;
class ViewManager;

// Every action the game runs by class name: the gateway's, the shell's start-up action and the
// start-up loads of the later subsystems.
void registerAppActions(ActionManager& manager);

} // namespace tessaly

namespace tessaly {

class GameSession;

// Every popup class the view manager opens by name and makes without the game's session.
void registerAppPopups(ViewManager& manager);
// The popups made with what they reach of the game's session: the quests' popups.
void registerSessionPopups(ViewManager& manager, GameSession& session);

} // namespace tessaly
