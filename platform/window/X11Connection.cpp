// Kept out of the unity build: the window system's header defines macros (Status, None, Bool)
// that would clash with the code compiled beside it.
#include "window/X11Connection.h"

#include "foundation/LoadedLibrary.h"
#include "window/SdlLibrary.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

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

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib's functions the sender calls, from the library SDL already brought in.
struct XlibFunctions {
    decltype(&::XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&::XCreateGC) createGC = nullptr;
    decltype(&::XFreeGC) freeGC = nullptr;
    decltype(&::XInitImage) initImage = nullptr;
    decltype(&::XPutImage) putImage = nullptr;
    decltype(&::XFlush) flush = nullptr;
};

const XlibFunctions* xlib()
{
    static const XlibFunctions* loaded = []() -> const XlibFunctions* {
        auto library = LoadedLibrary::open("libX11.so.6");
        if (!library)
            return nullptr;
        static XlibFunctions f;
        const bool bound = library->bind(f.getWindowAttributes, "XGetWindowAttributes")
            && library->bind(f.createGC, "XCreateGC") && library->bind(f.freeGC, "XFreeGC")
            && library->bind(f.initImage, "XInitImage") && library->bind(f.putImage, "XPutImage")
            && library->bind(f.flush, "XFlush");
        return bound ? &f : nullptr;
    }();
    return loaded;
}

} // namespace

struct X11BoxSender::X11 {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    int depth = 0;
    // Whether the window's pixels are laid out as the surface's (looked at once per window).
    bool usable = false;
    SDL_Window* checkedFor = nullptr;
};

X11BoxSender::X11BoxSender() = default;

// The display may be closed by now: what the connection held went with it.
X11BoxSender::~X11BoxSender() = default;

void X11BoxSender::close()
{
    if (m_x11 && m_x11->gc)
        xlib()->freeGC(m_x11->display, m_x11->gc);
    m_x11.reset();
}

bool X11BoxSender::send(
    const SdlWindowFunctions& sdl, SDL_Window* window, SDL_Surface* surface, const SDL_Rect* boxes, int count)
{
    if (!window || !surface)
        return false;
    if (!m_x11)
        m_x11 = std::make_unique<X11>();
    X11& s = *m_x11;
    if (s.checkedFor != window) {
        if (s.gc)
            xlib()->freeGC(s.display, s.gc);
        s = X11 {};
        s.checkedFor = window;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // Xlib is looked for only on an X window: SDL has loaded it then.
        if (sdl.SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !xlib())
            return false;
        XWindowAttributes attributes {};
        if (!xlib()->getWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
            return false;
        // Sent as they are: 32-bit pixels of a true-colour window with its red, green and blue
        // where the surface has them.
        const SDL_PixelFormat* f = surface->format;
        const Visual* v = attributes.visual;
        if (f->BytesPerPixel != 4 || attributes.depth != 24 || !v || v->red_mask != f->Rmask
            || v->green_mask != f->Gmask || v->blue_mask != f->Bmask)
            return false;
        s.display = info.info.x11.display;
        s.window = info.info.x11.window;
        s.depth = attributes.depth;
        s.gc = xlib()->createGC(s.display, s.window, 0, nullptr);
        s.usable = s.gc != nullptr;
    }
    if (!s.usable)
        return false;
    XImage image {};
    image.width = surface->w;
    image.height = surface->h;
    image.format = ZPixmap;
    image.data = static_cast<char*>(surface->pixels);
    image.byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = s.depth;
    image.bytes_per_line = surface->pitch;
    image.bits_per_pixel = 32;
    image.red_mask = surface->format->Rmask;
    image.green_mask = surface->format->Gmask;
    image.blue_mask = surface->format->Bmask;
    const XlibFunctions* x = xlib();
    if (!x->initImage(&image))
        return false;
    for (int i = 0; i < count; ++i) {
        // Only what lies on the surface: Xlib reads the box from its pixels as told.
        const int left = std::max(boxes[i].x, 0);
        const int top = std::max(boxes[i].y, 0);
        const int right = std::min(boxes[i].x + boxes[i].w, surface->w);
        const int bottom = std::min(boxes[i].y + boxes[i].h, surface->h);
        if (right > left && bottom > top)
            x->putImage(s.display, s.window, s.gc, &image, left, top, left, top, unsigned(right - left),
                unsigned(bottom - top));
    }
    x->flush(s.display);
    return true;
}

long X11BoxSender::requestsInFlight() const
{
    if (!m_x11 || !m_x11->usable)
        return -1;
    return long(NextRequest(m_x11->display) - 1 - LastKnownRequestProcessed(m_x11->display));
}

#else

struct X11BoxSender::X11 { };
X11BoxSender::X11BoxSender() = default;
X11BoxSender::~X11BoxSender() = default;
void X11BoxSender::close() { }
bool X11BoxSender::send(const SdlWindowFunctions&, SDL_Window*, SDL_Surface*, const SDL_Rect*, int)
{
    return false;
}
long X11BoxSender::requestsInFlight() const
{
    return -1;
}

#endif

} // namespace tessaly
