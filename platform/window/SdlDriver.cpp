/*
 * Shows the game's pictures in an SDL window and turns SDL's events into InputEvents. open() loads
 * SDL into m_sdl, which the window calls go through, so presenting, polling and reading back give
 * up early while there is no window. A picture is laid on the window surface either whole and
 * scaled or as its changed boxes, and m_shownOn records the surface that last took a whole one.
 * Polling drains SDL's queue and tracks the left button, so that pointer moves count only during a
 * drag.
 */
#include "window/SdlDriver.h"

#include "window/SdlLibrary.h"
#include "window/X11Connection.h"

#include <algorithm>
#include <vector>

namespace tessaly {

namespace {

// Boxes of at most this many pixels in all are sent in the request (a label's, a bar's): beyond,
// the shared memory's copy costs less than the wait.
constexpr std::int64_t kBoxPixelsSentAsIs = 256 * 256;

} // namespace

SdlDriver::~SdlDriver()
{
    m_boxSender.close();
    if (m_window) {
        m_sdl->SDL_StopTextInput();
        m_sdl->SDL_DestroyWindow(m_window);
    }
    // Kept apart from the window test: when the window could not be created, the video subsystem
    // is still running and has to be shut down.
    if (m_initialized)
        m_sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Status SdlDriver::open(const DeviceProfile& device, const std::string& title)
{
    if (m_window)
        return Status::failure("the window is already open");
    auto sdl = sdlWindowFunctions();
    if (!sdl)
        return Status::failure("SDL could not be loaded: " + sdl.error());
    m_sdl = *sdl;
    if (m_sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Status::failure(std::string("SDL video could not start: ") + m_sdl->SDL_GetError());
    m_initialized = true;
    m_device = device;
    // The window is sized in pixels, not points: 480 by 320 at scale 2 opens at 960 by 640.
    m_window = m_sdl->SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        device.pixelWidth(), device.pixelHeight(), SDL_WINDOW_SHOWN);
    if (!m_window)
        return Status::failure(std::string("SDL window could not open: ") + m_sdl->SDL_GetError());
    m_sdl->SDL_StartTextInput();
    return {};
}

void SdlDriver::present(
    const std::uint8_t* pixels, int width, int height, int stride, const std::vector<PixelBox>* changed)
{
    if (!m_window || !pixels)
        return;
    // Asked for on each call, because SDL makes a new surface when the window's size changes.
    SDL_Surface* target = m_sdl->SDL_GetWindowSurface(m_window);
    if (!target)
        return;
    // Only the changed boxes are copied and shown when the window has the picture's size and
    // already shows the picture before them.
    const bool boxes = changed && m_shownOn == target && target->w == width && target->h == height;
    // An empty list means nothing changed, so the window stays as it is; a null list takes the
    // whole-picture path below.
    if (boxes && changed->empty())
        return;
    // The picture's native ARGB32 is SDL's ARGB8888; SDL converts and scales to the window.
    SDL_Surface* source = m_sdl->SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(pixels), width, height, 32, stride, SDL_PIXELFORMAT_ARGB8888);
    if (!source)
        return;
    // Without this SDL would blend a picture that has alpha over the old pixels instead of
    // replacing them.
    m_sdl->SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (boxes) {
        std::vector<SDL_Rect> rects;
        rects.reserve(changed->size());
        // The boxes' summed area. It hides the parameter of the same name, which is no longer
        // needed here because the source surface already points at the picture.
        std::int64_t pixels = 0;
        for (const PixelBox& b : *changed) {
            SDL_Rect r { b.x, b.y, b.width, b.height };
            // SDL writes the clipped rectangle back into the destination argument, so it gets a
            // copy and r stays the box as given.
            SDL_Rect to = r;
            m_sdl->SDL_UpperBlit(source, &r, target, &to);
            rects.push_back(r);
            pixels += b.area();
        }
        // The surface only borrowed the caller's pixels, so freeing it leaves them in place.
        m_sdl->SDL_FreeSurface(source);
        // SDL's update waits for the X server after each picture; a few small boxes go without.
        if (m_boxesSentAsIs && pixels <= kBoxPixelsSentAsIs) {
            if (m_boxSender.send(*m_sdl, m_window, target, rects.data(), int(rects.size())))
                return;
            // One failed send turns the direct path off for the rest of this driver's life; the
            // present picture still appears through SDL's update below.
            m_boxesSentAsIs = false;
        }
        m_sdl->SDL_UpdateWindowSurfaceRects(m_window, rects.data(), int(rects.size()));
        return;
    }
    m_sdl->SDL_UpperBlitScaled(source, nullptr, target, nullptr);
    m_sdl->SDL_FreeSurface(source);
    m_sdl->SDL_UpdateWindowSurface(m_window);
    // Set only after a whole picture, so boxes are not laid on a surface that lacks the rest of
    // it.
    m_shownOn = target;
}

Result<DecodedPixels> SdlDriver::readBack() const
{
    if (!m_window)
        return Result<DecodedPixels>::failure("no window is open");
    SDL_Surface* shown = m_sdl->SDL_GetWindowSurface(m_window);
    if (!shown)
        return Result<DecodedPixels>::failure(std::string("the window has no surface: ") + m_sdl->SDL_GetError());
    // RGBA32 puts the bytes in the order R, G, B, A on any machine. The conversion makes a new
    // surface and leaves the window's own untouched.
    SDL_Surface* copy = m_sdl->SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGBA32, 0);
    if (!copy)
        return Result<DecodedPixels>::failure(
            std::string("the window's pixels could not be read: ") + m_sdl->SDL_GetError());
    DecodedPixels out;
    out.width = copy->w;
    out.height = copy->h;
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    m_sdl->SDL_LockSurface(copy);
    const auto* rows = static_cast<const std::uint8_t*>(copy->pixels);
    // Copied row by row, because the surface's pitch may be longer than width * 4 while the output
    // is tightly packed.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(rows + std::size_t(y) * copy->pitch, std::size_t(out.width) * 4,
            out.rgba.begin() + std::ptrdiff_t(y) * out.width * 4);
    m_sdl->SDL_UnlockSurface(copy);
    m_sdl->SDL_FreeSurface(copy);
    // The window is opaque whatever the surface's alpha says.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 0xff;
    return out;
}

Point SdlDriver::toPoints(int x, int y) const
{
    // The starting 1 and the max below keep the division away from zero. In a window 960 pixels
    // wide that stands for 480 points, x = 300 becomes 150.
    int w = 1, h = 1;
    m_sdl->SDL_GetWindowSize(m_window, &w, &h);
    return { x * m_device.points.width / std::max(1, w), y * m_device.points.height / std::max(1, h) };
}

std::vector<InputEvent> SdlDriver::poll()
{
    std::vector<InputEvent> out;
    if (!m_window)
        return out;
    SDL_Event e;
    while (m_sdl->SDL_PollEvent(&e)) {
        InputEvent in;
        switch (e.type) {
        case SDL_QUIT: in.kind = InputEvent::Kind::Quit; break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT)
                continue;
            m_mouseDown = true;
            in.kind = InputEvent::Kind::MouseDown;
            in.position = toPoints(e.button.x, e.button.y);
            in.ctrl = (m_sdl->SDL_GetModState() & KMOD_CTRL) != 0;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT)
                continue;
            m_mouseDown = false;
            in.kind = InputEvent::Kind::MouseUp;
            in.position = toPoints(e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (!m_mouseDown)
                continue;
            in.kind = InputEvent::Kind::MouseMove;
            in.position = toPoints(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            m_sdl->SDL_GetMouseState(&x, &y);
            in.kind = InputEvent::Kind::Wheel;
            in.position = toPoints(x, y);
            // preciseY can carry fractions of a notch; when it is zero the whole notches in y are
            // used.
            in.wheel = e.wheel.preciseY != 0 ? e.wheel.preciseY : e.wheel.y;
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST: in.kind = InputEvent::Kind::FocusLost; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: in.kind = InputEvent::Kind::FocusGained; break;
            case SDL_WINDOWEVENT_MINIMIZED: in.kind = InputEvent::Kind::Minimized; break;
            case SDL_WINDOWEVENT_RESTORED: in.kind = InputEvent::Kind::Restored; break;
            case SDL_WINDOWEVENT_EXPOSED: in.kind = InputEvent::Kind::Exposed; break;
            // This continues the polling loop, not the inner switch, so other window events never
            // reach push_back as a default InputEvent.
            default: continue;
            }
            break;
        case SDL_TEXTINPUT:
            in.kind = InputEvent::Kind::Text;
            in.text = e.text.text;
            break;
        case SDL_KEYDOWN:
            // Typed characters arrive as SDL_TEXTINPUT, so only the editing keys are taken here.
            if (e.key.keysym.sym == SDLK_BACKSPACE)
                in.kind = InputEvent::Kind::Backspace;
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                in.kind = InputEvent::Kind::Return;
            else
                continue;
            break;
        default: continue;
        }
        out.push_back(std::move(in));
    }
    return out;
}

int SdlDriver::eventDescriptor() const
{
    // Gives -1 until open() has loaded SDL.
    return m_sdl ? x11ConnectionOf(*m_sdl, m_window) : -1;
}

Status SdlDriver::showNotice(const std::string& title, const std::string& text)
{
    // Takes the shared function table directly, so no driver has to be open.
    auto sdl = sdlWindowFunctions();
    if (!sdl)
        return Status::failure("SDL could not be loaded: " + sdl.error());
    // SDL draws the box with the desktop's dialog program or, without one, with the X server's
    // own fonts: a desktop with neither refuses it, and the caller says so on the terminal.
    if ((*sdl)->SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) != 0)
        return Status::failure(std::string("SDL could not show a message box: ") + (*sdl)->SDL_GetError());
    return {};
}

} // namespace tessaly
