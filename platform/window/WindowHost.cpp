/*
 * Drives a picture loop between a window driver and the view tree. Each beat polls the driver,
 * turns its events into touches, life cycle calls or a quit flag, and then composes and presents
 * only if the picture would differ. Closing the window and a stop signal set the same flag, which
 * ends the loop. A second flag has the last picture presented again whole. The beat belongs to
 * run(), which makes it and drops it, so followBeat() does nothing outside a run.
 */
#include "window/WindowHost.h"

#include "foundation/FileUtils.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "window/Application.h"

namespace tessaly {

WindowHost::WindowHost(std::unique_ptr<WindowDriver> driver, DeviceProfile device)
    : m_driver(std::move(driver))
    , m_device(std::move(device))
{
    // No driver means headless, so the other methods use m_driver without a null check.
    if (!m_driver)
        m_driver = std::make_unique<HeadlessDriver>();
    Screen::main().configure(m_device.points, m_device.scale);
    m_window = std::make_shared<Window>(Rect { { 0, 0 }, m_device.points });
    m_mapper = std::make_unique<MouseTouchMapper>(*m_window);
}

WindowHost::~WindowHost()
{
    // The pending one-shot call captures this, so it must not outlive the host.
    if (m_beatDue)
        m_beatDue->invalidate();
}

Status WindowHost::open(const std::string& title)
{
    Screen::main().configure(m_device.points, m_device.scale);
    auto status = m_driver->open(m_device, title);
    if (!status)
        return status;
    m_window->makeKeyAndVisible();
    return {};
}

void WindowHost::composeFrame(const PixelFrame* garden)
{
    m_compositor.compose(*m_window, garden, m_device.points, m_device.scale);
    // Laying out during the compose may count changes of its own: they are in this picture.
    m_composedChanges = View::displayChanges();
    // Serial 0 also stands for no garden here, so the flag below tells the two apart.
    m_composedGarden = garden ? garden->serial : 0;
    m_composedWithGarden = garden != nullptr;
    ++m_framesComposed;
    m_pixelsComposed += std::uint64_t(m_compositor.composedPixels());
    // A picture shown again after the window system lost it goes up whole.
    const bool whole = m_showAgain;
    m_showAgain = false;
    m_driver->present(m_compositor.pixels(), m_compositor.width(), m_compositor.height(), m_compositor.stride(),
        whole ? nullptr : &m_compositor.changedBoxes());
}

bool WindowHost::composeFrameIfChanged(const PixelFrame* garden)
{
    // A garden frame with serial 0 never counts as unchanged. After composing serial 7, another 7
    // can be skipped, while 8 or 0 composes again.
    const bool same = m_framesComposed > 0 && View::displayChanges() == m_composedChanges
        && (garden != nullptr) == m_composedWithGarden
        && (!garden || (garden->serial != 0 && garden->serial == m_composedGarden)) && !m_compositor.showsAnimation()
        && !m_compositor.contentChangeDue(Layer::currentTime());
    if (!same) {
        composeFrame(garden);
        return true;
    }
    if (m_showAgain) {
        m_showAgain = false;
        m_driver->present(m_compositor.pixels(), m_compositor.width(), m_compositor.height(), m_compositor.stride());
    }
    return false;
}

Status WindowHost::writeShownPng(const std::filesystem::path& path) const
{
    if (m_driver->isHeadless())
        return writePng(path);
    auto shown = m_driver->readBack();
    if (!shown)
        return Status::failure(shown.error());
    auto png = Image::fromPixels(*shown)->pngData();
    if (!png)
        return Status::failure(png.error());
    return writeFileAtomically(path, png.value());
}

bool WindowHost::pumpEvents()
{
    Application& app = Application::shared();
    const std::vector<InputEvent> events = m_driver->poll();
    // Called once for the whole batch, before any of its events is handled.
    if (!events.empty() && m_inputObserver)
        m_inputObserver();
    for (const auto& event : events) {
        switch (event.kind) {
        // The rest of the batch is still handled, and the flag stays set, so each later call
        // answers false too.
        case InputEvent::Kind::Quit: m_quit = true; break;
        case InputEvent::Kind::FocusLost: app.resignActive(); break;
        case InputEvent::Kind::FocusGained: app.becomeActive(); break;
        case InputEvent::Kind::Minimized: app.enterBackground(); break;
        case InputEvent::Kind::Restored:
            m_showAgain = true;
            app.enterForeground();
            break;
        case InputEvent::Kind::Exposed: m_showAgain = true; break;
        case InputEvent::Kind::MouseUp:
            m_mapper->handle(event);
            // Counted after the mapper has handled the release, so a higher count means the touch
            // was already delivered.
            ++m_clicksTaken;
            break;
        default: m_mapper->handle(event); break;
        }
    }
    return !m_quit;
}

void WindowHost::stopOnSignals(RunLoop& loop)
{
    m_signals = std::make_unique<StopSignals>(loop, [this, &loop](int signal) {
        // The callback holds this and the loop by reference, so the loop must outlive m_signals.
        m_stopSignal = signal;
        m_quit = true;
        loop.stop();
    });
}

void WindowHost::run(RunLoop& loop, std::function<const PixelFrame*()> garden, double fps)
{
    // Kept in a member because the repeating timer, the socket watch and a beat made by
    // followBeat() all run this same call.
    m_beatCall = [this, &loop, garden = std::move(garden)](Timer& t) {
        if (!pumpEvents()) {
            t.invalidate();
            loop.stop();
            return;
        }
        composeFrameIfChanged(garden ? garden() : nullptr);
    };
    m_loop = &loop;
    m_beat = loop.scheduleTimer(1.0 / fps, true, m_beatCall);
    // Whatever the window system sends is taken at once, between beats too: a beat slowed at rest
    // does not hold back a finger.
    const int events = m_driver->eventDescriptor();
    if (events >= 0)
        loop.watchSocket(events, RunLoop::SocketRead, [this](int, unsigned) {
            // The beat may be replaced meanwhile (the pace changing): this one lives to the end.
            if (const TimerRef beat = m_beat; beat && beat->isValid())
                m_beatCall(*beat);
        });
    if (!m_quit)
        loop.run();
    if (events >= 0)
        loop.unwatchSocket(events);
    // The beat is dropped only after the watch is gone, and m_loop is cleared last, which turns
    // followBeat() back into a no-op.
    m_beat->invalidate();
    m_beat.reset();
    if (m_beatDue)
        m_beatDue->invalidate();
    m_beatDue.reset();
    m_loop = nullptr;
}

void WindowHost::followBeat(double date)
{
    if (m_beat && m_beat->isValid())
        followBeat(date, m_beat->interval());
}

void WindowHost::followBeat(double date, double interval)
{
    if (!m_loop || !m_beat || !m_beat->isValid() || interval <= 0)
        return;
    // A beat due in this wake still composes: the game's frame that moved the pace came first, and
    // moved on, the beat would leave that frame (a frame animation's next picture) unshown.
    const bool due = m_beat->fireDate() <= m_loop->time();
    // Say a beat due at 10.00 is moved to 10.05 when the loop's time is 10.01: the zero-delay call
    // below composes now, not 0.04 later. Several moves in one wake share one such call.
    m_beat->invalidate();
    m_beat = m_loop->scheduleTimerAt(date, interval, m_beatCall);
    if (due && !m_beatDue)
        m_beatDue = m_loop->performAfterDelay(0, [this] {
            // Cleared before the beat runs, so a followBeat() made from inside it can queue
            // another.
            m_beatDue.reset();
            if (const TimerRef beat = m_beat; beat && beat->isValid())
                m_beatCall(*beat);
        });
}

} // namespace tessaly
