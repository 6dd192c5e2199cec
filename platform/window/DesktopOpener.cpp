#include "window/DesktopOpener.h"

#include "foundation/ConsoleLog.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace tessaly {

bool DesktopOpener::open(const std::string& url)
{
    std::string program = kProgram;
    std::string argument = url;
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    if (int failed = posix_spawnp(&pid, kProgram, nullptr, nullptr, argv, environ); failed != 0) {
        ConsoleLog::error(std::string("cannot start ") + kProgram + ": " + std::strerror(failed));
        return false;
    }
    ConsoleLog::info(std::string("address handed to ") + kProgram + ": " + url);
    // The opener may take its time (a browser starting): the main thread goes on, and this thread
    // only collects its exit so that no zombie is left.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

} // namespace tessaly
