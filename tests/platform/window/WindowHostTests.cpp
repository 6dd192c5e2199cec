/*
 * Drives a WindowHost through a HeadlessDriver: a test injects input events, pumps the host, and
 * checks what reached the views, the gesture recognizers, the text field or the application state.
 * Time passes only by the fixture's manual clock, which the wheel pinch depends on. The last tests
 * leave the host aside and use SdlDriver directly, with SDL's dummy or x11 video driver, to check
 * event translation, partial presents and reading the window back. The main Screen and the shared
 * Application outlive a test, so both are put back afterwards.
 */
#include "support/ManualClockFixture.h"

#include "foundation/FileUtils.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "window/Application.h"
#include "window/SdlDriver.h"
#include "window/WindowHost.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>

namespace tessaly {
namespace {

using Kind = InputEvent::Kind;

class WindowHostTests : public test::ManualClockFixture {
protected:
    // Borrowed: the host owns the driver, so this pointer is good only as long as the host lives.
    HeadlessDriver* driver = nullptr;
    std::unique_ptr<WindowHost> host;

    void SetUp() override
    {
        auto d = std::make_unique<HeadlessDriver>();
        // Taken before the move below, which leaves d empty.
        driver = d.get();
        host = std::make_unique<WindowHost>(std::move(d), DeviceProfile::phoneRetina());
        ASSERT_TRUE(host->open().ok());
    }
    // Opening the host sets the main screen to the phone's 480 by 320 points at scale 2. This puts
    // back a 1024 by 768 screen at scale 1, so that later tests don't inherit the phone's.
    void TearDown() override { Screen::main().configure({ 1024, 768 }, 1); }

    // Injects one event and pumps at once, so the host has dealt with each step of a gesture
    // before the next is made.
    void mouse(Kind kind, Point p, bool ctrl = false)
    {
        InputEvent e;
        e.kind = kind;
        e.position = p;
        e.ctrl = ctrl;
        driver->inject(e);
        host->pumpEvents();
    }
};

TEST_F(WindowHostTests, TheHeadlessHostComposesAndWritesThePicture)
{
    EXPECT_EQ(Screen::main().bounds().size, (Size { 480, 320 }));
    EXPECT_EQ(Screen::main().scale(), 2);
    auto box = std::make_shared<View>(Rect { 0, 0, 240, 160 });
    box->setBackgroundColor(Color::rgba(1, 0, 0));
    host->window().addSubview(box);
    host->composeFrame();
    EXPECT_EQ(driver->presentedFrames(), 1);
    // The process id in the name keeps test programs running side by side from writing the same
    // file.
    auto path = std::filesystem::temp_directory_path() / ("tessaly-host-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(host->writePng(path).ok());
    auto picture = Image::fromFile(path);
    // Removed before the checks, so a picture that fails them leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(picture.ok()) << picture.error();
    // The picture is in pixels, not points: 480 by 320 points at scale 2 make 960 by 640.
    EXPECT_EQ(picture.value()->pixelWidth(), 960);
    EXPECT_EQ(picture.value()->pixelHeight(), 640);
}

TEST_F(WindowHostTests, TheMouseIsAFinger)
{
    auto button = std::make_shared<Button>(Rect { 100, 100, 100, 40 });
    int pressed = 0;
    button->addTarget([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    host->window().addSubview(button);
    mouse(Kind::MouseDown, { 150, 120 });
    mouse(Kind::MouseMove, { 155, 122 });
    // The release at (155, 122) is still inside the button, which spans 100 to 200 across and 100
    // to 140 down, so it counts as a touch up inside.
    mouse(Kind::MouseUp, { 155, 122 });
    EXPECT_EQ(pressed, 1);
    mouse(Kind::MouseMove, { 150, 120 }); // moving without the button pressed does nothing
    mouse(Kind::MouseUp, { 150, 120 });
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(host->window().activeTouchCount(), 0u);

    InputEvent quit;
    quit.kind = Kind::Quit;
    driver->inject(quit);
    // A false result from pumpEvents() is how the quit event reaches the caller.
    EXPECT_FALSE(host->pumpEvents());
}

TEST_F(WindowHostTests, ControlDragAndTheWheelPinch)
{
    auto surface = std::make_shared<View>(Rect { 0, 0, 480, 320 });
    host->window().addSubview(surface);
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    double lastScale = 0;
    int ended = 0;
    pinch->addTarget([&](GestureRecognizer& g) {
        lastScale = pinch->scale();
        if (g.state() == GestureRecognizer::State::Ended)
            ++ended;
    });
    surface->addGestureRecognizer(pinch);

    // Dragging 50 points outwards with control held doubles the 100-point spread.
    mouse(Kind::MouseDown, { 200, 150 }, true);
    // Only the press carried the control key. The moves come without it and must still belong to
    // the pinch.
    mouse(Kind::MouseMove, { 225, 150 });
    mouse(Kind::MouseMove, { 250, 150 });
    mouse(Kind::MouseUp, { 250, 150 });
    // The spread goes from 100 to 150 at the first move and to 200 at the second, a scale of 2,
    // and the release must leave that value alone.
    EXPECT_NEAR(lastScale, 2, 1e-9);
    EXPECT_EQ(ended, 1);

    // Three notches of the wheel, then a rest.
    for (int i = 0; i < 3; ++i) {
        InputEvent wheel;
        wheel.kind = Kind::Wheel;
        wheel.position = { 200, 150 };
        wheel.wheel = 1;
        driver->inject(wheel);
        host->pumpEvents();
        // A pause this short must not end the pinch, so the three notches add up in one gesture.
        advance(0.05);
    }
    // Each notch multiplies the scale by 1.1, giving 1.331 after three. The wheel's pinch starts
    // again from 1 and does not carry on from the drag's 2.
    EXPECT_NEAR(lastScale, 1.1 * 1.1 * 1.1, 1e-9);
    EXPECT_EQ(ended, 1);
    // Nothing is injected or pumped here: the passing of the idle time alone must end the pinch
    // and lift its touches.
    advance(MouseTouchMapper::wheelIdle);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(host->window().activeTouchCount(), 0u);
}

TEST_F(WindowHostTests, WindowChangesDriveTheLifeCycle)
{
    Application& app = Application::shared();
    // The application is shared by the whole process, so it is reset before the test and again at
    // the end.
    app.reset();
    app.launch();
    struct Step {
        Kind kind;
        ApplicationState state;
    };
    // The steps run in order on one application, each starting from the state the step before it
    // left.
    const Step steps[] = {
        { Kind::FocusLost, ApplicationState::Inactive },
        { Kind::FocusGained, ApplicationState::Active },
        { Kind::Minimized, ApplicationState::Background },
        { Kind::Restored, ApplicationState::Active },
    };
    for (const auto& s : steps) {
        InputEvent e;
        e.kind = s.kind;
        driver->inject(e);
        host->pumpEvents();
        EXPECT_EQ(app.state(), s.state);
    }
    app.reset();
}

TEST_F(WindowHostTests, TypingGoesToTheFieldBeingEdited)
{
    auto field = std::make_shared<TextField>(Rect { 10, 10, 200, 31 });
    host->window().addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    for (const char* text : { "花", "园", "!" }) {
        InputEvent e;
        e.kind = Kind::Text;
        e.text = text;
        driver->inject(e);
    }
    InputEvent back;
    back.kind = Kind::Backspace;
    driver->inject(back);
    // One pump takes all four queued events in the order they were injected. The backspace
    // therefore comes after "!" and removes it, leaving the two characters before it.
    host->pumpEvents();
    EXPECT_EQ(field->text(), "花园");
    field->resignFirstResponder();
}

// The real SDL window, with SDL's display-less video driver.
TEST_F(WindowHostTests, TheSdlWindowShowsPicturesAndTurnsEventsIntoInput)
{
    // The last argument, 0, keeps a video driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SdlDriver sdl;
    auto opened = sdl.open(DeviceProfile::pad(), "test");
    if (!opened.ok())
        GTEST_SKIP() << opened.error();
    std::vector<std::uint8_t> pixels(1024 * 768 * 4, 0x80);
    // The last argument is the length of a row in bytes: 1024 pixels of 4 bytes.
    sdl.present(pixels.data(), 1024, 768, 1024 * 4);

    SDL_Event e {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 50;
    e.button.windowID = SDL_GetWindowID(sdl.window());
    SDL_PushEvent(&e);
    // SDL_Event is a union, and the window id sits at the same place in button and motion events,
    // so the id set above still holds for this one.
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 120;
    e.motion.y = 60;
    SDL_PushEvent(&e);
    // Cleared so that nothing of the mouse event is left in the quit event.
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    auto events = sdl.poll();
    std::vector<Kind> kinds;
    for (const auto& ev : events)
        kinds.push_back(ev.kind);
    // The whole list is compared, so an extra event from opening the window would fail the test
    // just as a lost one would.
    ASSERT_EQ(kinds, (std::vector<Kind> { Kind::MouseDown, Kind::MouseMove, Kind::Quit }));
    EXPECT_EQ(events[0].position, (Point { 100, 50 }));
    EXPECT_EQ(events[1].position, (Point { 120, 60 }));
}

// On an X display a picture of a few small boxes goes out without waiting for the X server (SDL's
// own update waits for it after every picture); a whole picture, or boxes too big, still go
// through SDL. What the window holds is the picture either way.
TEST_F(WindowHostTests, TheSdlWindowOnXSendsSmallBoxesWithoutWaitingForTheServer)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const char* given = std::getenv("SDL_VIDEODRIVER");
    // Copied into a string because the setenv below may invalidate the pointer getenv gave. An
    // unset variable is kept as an empty string.
    const std::string before = given ? given : "";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Puts the variable back however the test ends, by a skip or a failed assertion too. Declared
    // before the driver, it is destroyed after it, so the driver never sees the value change.
    struct Restore {
        std::string value;
        ~Restore() { value.empty() ? unsetenv("SDL_VIDEODRIVER") : setenv("SDL_VIDEODRIVER", value.c_str(), 1); }
    } restore { before };
    SdlDriver sdl;
    auto opened = sdl.open(DeviceProfile::pad(), "test");
    if (!opened.ok())
        GTEST_SKIP() << opened.error();
    std::vector<std::uint32_t> pixels(1024 * 768, 0xffff0000u);
    sdl.present(reinterpret_cast<const std::uint8_t*>(pixels.data()), 1024, 768, 1024 * 4);
    // Without a list of boxes the count is expected to be -1, which is distinct from the 0 of a
    // box list that was sent and waited for.
    EXPECT_EQ(sdl.requestsInFlight(), -1);

    struct Step {
        std::vector<PixelBox> boxes;
        std::uint32_t colour;
        bool waited;
    };
    // The third step's box covers the whole window and so must wait. The fourth is small again and
    // shows that one waited picture does not turn the quick way off.
    const Step steps[] = {
        { { { 0, 0, 100, 50 } }, 0xff00ff00u, false },
        { { { 10, 700, 40, 40 }, { 900, 100, 60, 20 } }, 0xff0000ffu, false },
        { { { 0, 0, 1024, 768 } }, 0xffffffffu, true },
        { { { 500, 300, 10, 10 } }, 0xff000000u, false },
    };
    for (const Step& step : steps) {
        std::fill(pixels.begin(), pixels.end(), step.colour);
        sdl.present(reinterpret_cast<const std::uint8_t*>(pixels.data()), 1024, 768, 1024 * 4, &step.boxes);
        // The count is checked before the window is read back, so it tells of the present alone.
        if (step.waited)
            EXPECT_EQ(sdl.requestsInFlight(), 0);
        else
            EXPECT_GT(sdl.requestsInFlight(), 0);
        auto shown = sdl.readBack();
        ASSERT_TRUE(shown.ok()) << shown.error();
        for (const PixelBox& b : step.boxes) {
            // Looks at the last pixel of the box, which a box cut short by a row or a column would
            // miss. For { 10, 700, 40, 40 } that is x 49, y 739.
            const auto* p = &shown->rgba[(std::size_t(b.y + b.height - 1) * 1024 + std::size_t(b.x + b.width - 1)) * 4];
            // The window comes back as R, G, B, A bytes, while the step's colour is one ARGB
            // number: 0, 255, 0, 255 is put together as 0xff00ff00.
            EXPECT_EQ((std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2],
                step.colour);
        }
    }
}

// What the window shows comes back from the window itself, colours and orientation kept.
TEST_F(WindowHostTests, TheSdlWindowReadsBackWhatItShows)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SdlDriver sdl;
    auto opened = sdl.open(DeviceProfile::pad(), "test");
    if (!opened.ok())
        GTEST_SKIP() << opened.error();
    // With no window to read, the headless driver must answer with a failure and not with an empty
    // picture.
    EXPECT_FALSE(HeadlessDriver().readBack().ok());
    // ARGB32 native: top half red, bottom half blue.
    std::vector<std::uint32_t> pixels(1024 * 768, 0xffff0000u);
    // Pixel 1024 * 384 is the first of row 384, half of the 768 rows.
    std::fill(pixels.begin() + 1024 * 384, pixels.end(), 0xff0000ffu);
    sdl.present(reinterpret_cast<const std::uint8_t*>(pixels.data()), 1024, 768, 1024 * 4);
    auto shown = sdl.readBack();
    ASSERT_TRUE(shown.ok()) << shown.error();
    ASSERT_EQ(shown->width, 1024);
    ASSERT_EQ(shown->height, 768);
    // Holds shown by reference, so after the second read-back below it reads the new picture.
    auto rgbaAt = [&](int x, int y) {
        const auto* p = &shown->rgba[(std::size_t(y) * 1024 + x) * 4];
        return std::array<int, 4> { p[0], p[1], p[2], p[3] };
    };
    EXPECT_EQ(rgbaAt(10, 10), (std::array<int, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(rgbaAt(1000, 700), (std::array<int, 4> { 0, 0, 255, 255 }));

    // Told which boxes changed, the window takes only those: the rest stays as it was shown.
    std::fill(pixels.begin(), pixels.end(), 0xff00ff00u);
    // The buffer is now green all over but only this box is named. Pixel (99, 49) is the last
    // inside it and turns green; (100, 10) is the first column outside and must stay red.
    const std::vector<PixelBox> changed { { 0, 0, 100, 50 } };
    sdl.present(reinterpret_cast<const std::uint8_t*>(pixels.data()), 1024, 768, 1024 * 4, &changed);
    shown = sdl.readBack();
    ASSERT_TRUE(shown.ok()) << shown.error();
    EXPECT_EQ(rgbaAt(10, 10), (std::array<int, 4> { 0, 255, 0, 255 }));
    EXPECT_EQ(rgbaAt(99, 49), (std::array<int, 4> { 0, 255, 0, 255 }));
    EXPECT_EQ(rgbaAt(100, 10), (std::array<int, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(rgbaAt(1000, 700), (std::array<int, 4> { 0, 0, 255, 255 }));
}

} // namespace
} // namespace tessaly
