/*
 * Reads the rules afresh on each call; without a game model the result is null.
 */
#include "social/InviteRules.h"

#include "server/ServerSession.h"
#include "server/modelInterface/GameModel.h"

namespace tessaly {

std::shared_ptr<GameRulesVO> inviteRulesOf(ServerSession& server)
{
    auto game = server.model<GameModel>();
    return game ? game->gameRules : nullptr;
}

} // namespace tessaly
