/*
 * Asks ServerSession on every call, so nothing is cached here.
 */
#include "server/modelInterface/ModelServices.h"

#include "server/ServerSession.h"

namespace tessaly {

const ModelServices& ModelServices::current()
{
    return ServerSession::modelServices();
}

} // namespace tessaly
