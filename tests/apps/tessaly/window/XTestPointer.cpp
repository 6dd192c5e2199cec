// Kept out of the unity build: the window system's headers define macros (Status, None, Bool)
// that would clash with the code compiled beside it.
#include "XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessaly::test {

namespace fs = std::filesystem;

// Sends SIGTERM and then waits, so the server has ended and is reaped before the object goes. With
// no server started there is nothing to stop: a pid of 0 or -1 passed to kill would signal a whole
// group of processes.
VirtualDisplay::~VirtualDisplay()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

std::optional<fs::path> VirtualDisplay::program()
{
    for (const char* folder : { "/usr/bin", "/usr/local/bin", "/bin" })
        if (fs::exists(fs::path(folder) / "Xvfb"))
            return fs::path(folder) / "Xvfb";
    return std::nullopt;
}

// Returns an empty string once the server has named its display, otherwise the error. It blocks
// until then, so clients can connect as soon as it succeeds.
std::string VirtualDisplay::start(const fs::path& folder)
{
    const auto xvfb = program();
    if (!xvfb)
        return "Xvfb is not installed";
    int ends[2];
    if (::pipe(ends) != 0)
        return std::string("no pipe: ") + std::strerror(errno);
    const std::string log = (folder / "xvfb.txt").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        // The child's output goes to the log that the "named no display" error points to.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // The server picks a free display itself and writes its number to the pipe once it listens.
        const std::string fd = std::to_string(ends[1]);
        ::execl(xvfb->c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return std::string("no fork: ") + std::strerror(errno);
    }
    // Kept before the wait below, so the destructor stops the server even when this start fails.
    m_pid = pid;
    std::string number;
    // Real time only bounds a server that never starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The newline marks the number as complete; a partial number is never used. The parent has
    // closed its own writing end, so a server that exits early ends the read instead of using up
    // the deadline.
    while (number.empty() || number.back() != '\n') {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait { ends[0], POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        char c = 0;
        if (::read(ends[0], &c, 1) != 1)
            break;
        number += c;
    }
    ::close(ends[0]);
    if (number.empty() || number.back() != '\n')
        return "Xvfb named no display (see " + log + ")";
    number.pop_back();
    // For example, "99" and a newline on the pipe become the display name ":99".
    m_name = ":" + number;
    return {};
}

// The display is owned and closed by the destructor. The window stays 0 until open() finds the
// title, and click() refuses to run while it is 0.
struct XTestPointer::Connection {
    Display* display = nullptr;
    ::Window window = 0;
};

XTestPointer::~XTestPointer()
{
    if (m_x && m_x->display)
        XCloseDisplay(m_x->display);
    delete m_x;
}

namespace {

::Window findTitled(Display* display, ::Window under, const std::string& title)
{
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool found = title == name;
        XFree(name);
        if (found)
            return under;
    }
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count))
        return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = findTitled(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

} // namespace

// Returns an empty string on success. After an error the connection stays in m_x for the
// destructor to close.
std::string XTestPointer::open(const std::string& display, const std::string& title)
{
    m_x = new Connection;
    m_x->display = XOpenDisplay(display.c_str());
    if (!m_x->display)
        return "cannot connect to display " + display;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_x->display, &event, &error, &major, &minor))
        return "display " + display + " has no test extension";
    m_x->window = findTitled(m_x->display, DefaultRootWindow(m_x->display), title);
    if (!m_x->window)
        return "no window titled \"" + title + "\" on display " + display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_x->display, m_x->window, &attributes))
        return "the window's size cannot be read";
    m_width = attributes.width;
    m_height = attributes.height;
    return {};
}

std::string XTestPointer::click(int x, int y, int clicks, unsigned heldMs, unsigned apartMs)
{
    if (!m_x || !m_x->window)
        return "no window to click";
    Display* display = m_x->display;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // Fake motion takes screen coordinates: point (10, 20) in a window at (100, 50) becomes (110,
    // 70).
    if (!XTranslateCoordinates(display, m_x->window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child))
        return "the window's point cannot be found on the screen";
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    for (int i = 0; i < clicks; ++i) {
        // Each delay counts from the event before. Held 30 ms and 80 ms apart, the second press
        // comes 50 ms after the first release, thus 80 ms after the first press. The subtraction
        // is unsigned, so apartMs must not be less than heldMs.
        XTestFakeButtonEvent(display, Button1, True, i == 0 ? CurrentTime : apartMs - heldMs);
        XTestFakeButtonEvent(display, Button1, False, heldMs);
    }
    // Answered once the server has carried out every event, each after its delay.
    XSync(display, False);
    return {};
}

} // namespace tessaly::test
