/*
 * Lets callers get the main view controller without including the session's header.
 */
#include "shell/IMainViewController.h"

#include "shell/ShellSession.h"

namespace tessaly {

std::shared_ptr<IMainViewController> IMainViewController::shared()
{
    return ShellSession::mainViewController();
}

} // namespace tessaly
