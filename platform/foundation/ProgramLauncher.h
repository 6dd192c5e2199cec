#pragma once

#include "Result.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace tessaly {

// Starts another program (the desktop's opener) so that it inherits nothing of the game's but its
// console: every descriptor above standard error is closed in the child whatever its flags (the
// trace log, sockets, an open sound), standard input reads /dev/null, the signal mask is empty
// and the stop signals have their default actions. The program is looked up on PATH and run with
// no shell between. An argument holding a control character (a newline, a NUL, other C0 or DEL)
// is refused before anything starts: such an argument came from outside and means mischief.
class ProgramLauncher {
public:
    // The child's process id; the caller collects its exit (wait() or a reaper of its own).
    static Result<pid_t> launch(const std::string& program, const std::vector<std::string>& arguments);
    // As launch(), with a thread that collects the exit so that no zombie is left.
    static Status launchDetached(const std::string& program, const std::vector<std::string>& arguments);
    // Waits for the child to end; its exit status, or -1 when it did not exit normally.
    static int wait(pid_t pid);

    // Whether the argument may be handed to a program: no control character, no NUL.
    static Status checkArgument(const std::string& argument);
};

} // namespace tessaly
