// Kept out of the unity build: the window system's header defines macros (Status, None, Bool)
// that would clash with the code compiled beside it.
#include "window/X11Connection.h"

#include "window/SdlLibrary.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace tessaly {

int x11ConnectionOf(const SdlWindowFunctions& sdl, SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && sdl.SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)sdl;
    (void)window;
#endif
    return -1;
}

} // namespace tessaly
