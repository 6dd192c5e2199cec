#pragma once

struct SDL_Window;

namespace tessaly {

struct SdlWindowFunctions;

// The descriptor of the X connection an SDL window lives on, which becomes readable when the
// window system sends anything (a finger's events among it); -1 for a window on anything else.
int x11ConnectionOf(const SdlWindowFunctions& sdl, SDL_Window* window);

} // namespace tessaly
