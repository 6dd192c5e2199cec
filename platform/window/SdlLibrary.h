#pragma once

#include "foundation/Result.h"

#include <SDL.h>

struct SDL_SysWMinfo;

namespace tessaly {

// SDL2's window and input functions the window calls. SDL2 is loaded when a window opens, not
// linked: a headless game never maps it nor the forty-odd libraries it brings in (sound servers,
// window systems), which every launch would otherwise load before main.
#define TESSALY_SDL_WINDOW_FUNCTIONS(X)                                                                                \
    X(SDL_InitSubSystem)                                                                                               \
    X(SDL_QuitSubSystem)                                                                                               \
    X(SDL_GetError)                                                                                                    \
    X(SDL_CreateWindow)                                                                                                \
    X(SDL_DestroyWindow)                                                                                               \
    X(SDL_GetWindowSize)                                                                                               \
    X(SDL_GetWindowSurface)                                                                                            \
    X(SDL_UpdateWindowSurface)                                                                                         \
    X(SDL_UpdateWindowSurfaceRects)                                                                                    \
    X(SDL_StartTextInput)                                                                                              \
    X(SDL_StopTextInput)                                                                                               \
    X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                              \
    X(SDL_ConvertSurfaceFormat)                                                                                        \
    X(SDL_SetSurfaceBlendMode)                                                                                         \
    X(SDL_UpperBlit)                                                                                                   \
    X(SDL_UpperBlitScaled)                                                                                             \
    X(SDL_LockSurface)                                                                                                 \
    X(SDL_UnlockSurface)                                                                                               \
    X(SDL_FreeSurface)                                                                                                 \
    X(SDL_PollEvent)                                                                                                   \
    X(SDL_GetModState)                                                                                                 \
    X(SDL_GetMouseState)                                                                                               \
    X(SDL_ShowSimpleMessageBox)

struct SdlWindowFunctions {
#define TESSALY_SDL_DECLARE(name) decltype(&::name) name = nullptr;
    TESSALY_SDL_WINDOW_FUNCTIONS(TESSALY_SDL_DECLARE)
#undef TESSALY_SDL_DECLARE
    // Declared by the window system's header, which this one leaves out (its macros clash).
    SDL_bool (*SDL_GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
};

// The functions, SDL2 loaded on the first call; the reason when it cannot be loaded (then on
// every call: nothing is retried).
Result<const SdlWindowFunctions*> sdlWindowFunctions();

} // namespace tessaly
