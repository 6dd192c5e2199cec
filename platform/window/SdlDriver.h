#pragma once

#include "window/WindowDriver.h"
#include "window/X11Connection.h"

struct SDL_Window;

namespace tessaly {

struct SdlWindowFunctions;

// An SDL2 window of the device's pixel size. The mouse is a finger (the left button), the wheel
// and control-drags pinch (the host turns them into touches). Without a display SDL's "dummy"
// video driver still works, which is how the tests run it.
class SdlDriver final : public WindowDriver {
public:
    SdlDriver() = default;
    ~SdlDriver() override;
    SdlDriver(const SdlDriver&) = delete;
    SdlDriver& operator=(const SdlDriver&) = delete;

    Status open(const DeviceProfile& device, const std::string& title) override;
    void present(const std::uint8_t* pixels, int width, int height, int stride,
        const std::vector<PixelBox>* changed = nullptr) override;
    std::vector<InputEvent> poll() override;
    bool isHeadless() const override { return false; }
    Result<DecodedPixels> readBack() const override;
    int eventDescriptor() const override;

    SDL_Window* window() const { return m_window; }
    // The requests on the window's X connection the server has not answered for yet: a picture
    // of small boxes leaves them unanswered, where SDL's own update waits for them all; -1 before
    // such a picture or without an X window.
    long requestsInFlight() const { return m_boxSender.requestsInFlight(); }

    // A notice on the desktop when there is no game window to show it in (a second launch);
    // the reason when none could be shown.
    static Status showNotice(const std::string& title, const std::string& text);

private:
    Point toPoints(int x, int y) const;

    // SDL2's functions, loaded when the window opens.
    const SdlWindowFunctions* m_sdl = nullptr;
    SDL_Window* m_window = nullptr;
    DeviceProfile m_device;
    bool m_mouseDown = false;
    bool m_initialized = false;
    // The window surface that shows a whole picture later boxes can be laid on (none yet).
    const void* m_shownOn = nullptr;
    // Small boxes go to an X window without a round trip.
    X11BoxSender m_boxSender;
    bool m_boxesSentAsIs = true;
};

} // namespace tessaly
