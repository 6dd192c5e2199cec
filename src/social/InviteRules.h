#pragma once

#include <memory>

namespace tessaly {

class GameRulesVO;
class ServerSession;

// The invitation rules the invite pages read: the game rules of the session's game model, or none
// before the game's bootstrap gave them.
std::shared_ptr<GameRulesVO> inviteRulesOf(ServerSession& server);

} // namespace tessaly
