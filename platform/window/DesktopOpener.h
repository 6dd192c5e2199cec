#pragma once

#include <string>

namespace tessaly {

// Hands a web address to the desktop's own opener ("xdg-open"), the way a window on the desktop
// opens links: the opener runs as a program of its own (ProgramLauncher: it inherits none of the
// game's files), with the address as its one argument and no shell between, and nobody waits for
// it on the main thread (a reaper collects it). An address holding a control character is refused.
class DesktopOpener {
public:
    static constexpr const char* kProgram = "xdg-open";

    // False (with a console line) when the opener could not be started.
    static bool open(const std::string& url);
};

} // namespace tessaly
