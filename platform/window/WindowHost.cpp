#include "window/WindowHost.h"

#include "foundation/FileUtils.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "window/Application.h"

#include <cstring>

namespace tessaly {

WindowHost::WindowHost(std::unique_ptr<WindowDriver> driver, DeviceProfile device)
    : m_driver(std::move(driver))
    , m_device(std::move(device))
{
    if (!m_driver)
        m_driver = std::make_unique<HeadlessDriver>();
    Screen::main().configure(m_device.points, m_device.scale);
    m_window = std::make_shared<Window>(Rect { { 0, 0 }, m_device.points });
    m_mapper = std::make_unique<MouseTouchMapper>(*m_window);
}

WindowHost::~WindowHost() = default;

Status WindowHost::open(const std::string& title)
{
    Screen::main().configure(m_device.points, m_device.scale);
    auto status = m_driver->open(m_device, title);
    if (!status)
        return status;
    m_window->makeKeyAndVisible();
    return {};
}

Status WindowHost::writePng(const std::filesystem::path& path) const
{
    std::vector<std::uint8_t> argb;
    int width = 0, height = 0;
    if (!m_driver->readBack(argb, width, height))
        return m_compositor.writePng(path);
    // The window shows opaque pixels: ARGB32 in native order becomes straight RGBA.
    DecodedPixels shown { width, height, std::vector<std::uint8_t>(argb.size()) };
    for (std::size_t i = 0; i + 3 < argb.size(); i += 4) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, &argb[i], 4);
        shown.rgba[i] = std::uint8_t(pixel >> 16);
        shown.rgba[i + 1] = std::uint8_t(pixel >> 8);
        shown.rgba[i + 2] = std::uint8_t(pixel);
        shown.rgba[i + 3] = 255;
    }
    auto png = Image::fromPixels(shown)->pngData();
    if (!png)
        return Status::failure(png.error());
    return writeFileAtomically(path, png.value());
}

void WindowHost::composeFrame(const PixelFrame* garden)
{
    m_compositor.compose(*m_window, garden, m_device.points, m_device.scale);
    m_driver->present(m_compositor.pixels(), m_compositor.width(), m_compositor.height(), m_compositor.stride());
}

bool WindowHost::pumpEvents()
{
    Application& app = Application::shared();
    for (const auto& event : m_driver->poll()) {
        switch (event.kind) {
        case InputEvent::Kind::Quit: m_quit = true; break;
        case InputEvent::Kind::FocusLost: app.resignActive(); break;
        case InputEvent::Kind::FocusGained: app.becomeActive(); break;
        case InputEvent::Kind::Minimized: app.enterBackground(); break;
        case InputEvent::Kind::Restored: app.enterForeground(); break;
        default: m_mapper->handle(event); break;
        }
    }
    return !m_quit;
}

void WindowHost::run(RunLoop& loop, std::function<const PixelFrame*()> garden, double fps)
{
    auto timer = loop.scheduleTimer(1.0 / fps, true, [&](Timer& t) {
        if (!pumpEvents()) {
            t.invalidate();
            loop.stop();
            return;
        }
        composeFrame(garden ? garden() : nullptr);
    });
    loop.run();
    timer->invalidate();
}

} // namespace tessaly
