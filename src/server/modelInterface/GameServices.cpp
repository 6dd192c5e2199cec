/*
 * Forwards the lookup of the current services to the server session.
 */
#include "server/modelInterface/GameServices.h"

#include "server/ServerSession.h"

namespace tessaly {

const GameServices& GameServices::current()
{
    return ServerSession::gameServices();
}

} // namespace tessaly
