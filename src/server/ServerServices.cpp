/*
 * Forwards to the server session, so callers need not include its header.
 */
#include "server/ServerServices.h"

#include "server/ServerSession.h"

namespace tessaly {

const ServerServices& ServerServices::current()
{
    return ServerSession::services();
}

} // namespace tessaly
