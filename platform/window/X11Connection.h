#pragma once

#include <memory>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace tessaly {

struct SdlWindowFunctions;

// The descriptor of the X connection an SDL window lives on, which becomes readable when the
// window system sends anything (a finger's events among it); -1 for a window on anything else.
int x11ConnectionOf(const SdlWindowFunctions& sdl, SDL_Window* window);

// Boxes of an SDL window's surface sent to its X window as they are, without waiting for the X
// server. SDL's own update puts its shared memory and then waits for the server to have read it
// (a round trip for each picture); a few small boxes cost less sent in the request itself, and
// nothing then waits.
class X11BoxSender {
public:
    X11BoxSender();
    ~X11BoxSender();
    X11BoxSender(const X11BoxSender&) = delete;
    X11BoxSender& operator=(const X11BoxSender&) = delete;

    // Sends the boxes of `surface` (the window's surface, already holding them) to the window
    // and flushes the connection. False, having sent nothing, when the window is not an X window
    // or its surface is not laid out as the window's pixels are: the caller updates it through SDL.
    bool send(
        const SdlWindowFunctions& sdl, SDL_Window* window, SDL_Surface* surface, const SDL_Rect* boxes, int count);
    // Lets go of what it holds on the window's connection; called while the window is still open.
    void close();
    // The requests sent on the window's connection that the server has not answered for yet (0
    // after a round trip); -1 without an X window.
    long requestsInFlight() const;

private:
    struct X11;
    std::unique_ptr<X11> m_x11;
};

} // namespace tessaly
