#pragma once

#include "server/ServerSession.h"
#include "server/modelInterface/ModelServices.h"

namespace tessaly {

// What a game's models and their loaders reach in its world (the resource stream, the buildings,
// the pictures), asked of the game's server session: the services it holds, or where it holds none
// (a test's session holding only what it swaps), those of the innermost session holding them, as
// the session's other parts answer.
inline const ModelServices& worldLinksOf(ServerSession& session)
{
    const auto& own = session.objects().modelServices;
    return own ? *own : ServerSession::modelServices();
}

} // namespace tessaly
