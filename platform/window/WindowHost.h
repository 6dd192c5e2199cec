#pragma once

#include "foundation/Result.h"
#include "foundation/RunLoop.h"
#include "ui/Compositor.h"
#include "ui/Window.h"
#include "window/DeviceProfile.h"
#include "window/MouseTouchMapper.h"
#include "window/StopSignals.h"
#include "window/WindowDriver.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace tessaly {

// Puts the view tree on a screen: sets the device screen, owns the root window, composes the tree
// over the garden's last frame, hands the picture to the driver and feeds the driver's input back
// as touches.
class WindowHost {
public:
    WindowHost(std::unique_ptr<WindowDriver> driver, DeviceProfile device);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Configures Screen::main(), opens the driver and makes the window key.
    Status open(const std::string& title = "Tessaly");

    Window& window() { return *m_window; }
    const std::shared_ptr<Window>& windowShared() const { return m_window; }
    const DeviceProfile& device() const { return m_device; }
    WindowDriver& driver() { return *m_driver; }
    Compositor& compositor() { return m_compositor; }

    // Composes one frame and shows it.
    void composeFrame(const PixelFrame* garden = nullptr);
    // Composes and shows a frame only when the picture would change: the view tree changed, a view
    // animates, or the garden frame is another; answers whether it composed.
    bool composeFrameIfChanged(const PixelFrame* garden);
    // Frames composed so far.
    std::uint64_t framesComposed() const { return m_framesComposed; }
    // Pixels those frames recomposed (each only where its picture changed).
    std::uint64_t pixelsComposed() const { return m_pixelsComposed; }
    // Hands pending input to the window and window changes to the application's life cycle
    // (focus lost: resign active; minimised: background); false once the window was asked to close.
    bool pumpEvents();
    // Told after a poll that brought input (the game's frames come back to full rate at once).
    void setInputObserver(std::function<void()> observer) { m_inputObserver = std::move(observer); }
    // The left button's releases the driver reported so far: each click (or drag) the window
    // system brought, once the game has taken all of it.
    std::uint64_t clicksTaken() const { return m_clicksTaken; }
    bool quitRequested() const { return m_quit; }
    Status writePng(const std::filesystem::path& path) const { return m_compositor.writePng(path); }
    // The picture as the window shows it, read back from the window after the last present; the
    // composed picture where there is no window.
    Status writeShownPng(const std::filesystem::path& path) const;

    // Polls input and composes frames at `fps` on the loop until the window closes or the loop
    // stops, each only when the picture changed. `garden` supplies the frame to compose over (null
    // for none).
    void run(RunLoop& loop, std::function<const PixelFrame*()> garden = {}, double fps = 60);
    // While running: from the loop's monotonic `date` on, poll and compose on that beat, right after
    // whatever else was scheduled for the same instants (the game's frames), so both share a wake.
    void followBeat(double date);
    // The same with a new time between beats (the game's frames slowing at rest and back).
    void followBeat(double date, double interval);
    // From now on SIGTERM and SIGINT count as closing the window: quitRequested() turns true and
    // the loop stops, the window and the headless driver alike. A signal that came before run()
    // ends it as soon as it starts.
    void stopOnSignals(RunLoop& loop);
    // The signal that asked to stop, 0 for none.
    int stopSignal() const { return m_stopSignal; }

private:
    std::unique_ptr<WindowDriver> m_driver;
    DeviceProfile m_device;
    std::shared_ptr<Window> m_window;
    Compositor m_compositor;
    std::unique_ptr<MouseTouchMapper> m_mapper;
    bool m_quit = false;
    int m_stopSignal = 0;
    std::unique_ptr<StopSignals> m_signals;
    // run()'s beat, while it runs.
    RunLoop* m_loop = nullptr;
    TimerRef m_beat;
    // The compose of a beat that was due when the pace moved it, run right after.
    TimerRef m_beatDue;
    std::function<void(Timer&)> m_beatCall;
    std::function<void()> m_inputObserver;
    std::uint64_t m_clicksTaken = 0;
    std::uint64_t m_framesComposed = 0;
    std::uint64_t m_pixelsComposed = 0;
    // What the last composed frame showed: the tree's change count and the garden frame's serial.
    std::uint64_t m_composedChanges = 0;
    std::uint64_t m_composedGarden = 0;
    bool m_composedWithGarden = false;
    // The window system lost what was shown (exposed, restored): show the last picture again.
    bool m_showAgain = false;
};

} // namespace tessaly
