/*
 * Forwards to the session; callers must expect null.
 */
#include "shell/IQuestArrows.h"

#include "shell/ShellSession.h"

namespace tessaly {

std::shared_ptr<IQuestArrows> IQuestArrows::installed()
{
    return ShellSession::questArrows();
}

} // namespace tessaly
