#pragma once

// A pointer of the window system driven from outside the game, as a desktop's mouse is: a virtual
// display of the test's own (Xvfb, on a display number it picks itself) and clicks made on it with
// the X server's test extension, the X server timing them. The window system's headers stay in
// XTestPointer.cpp: their macros (Status, None, Bool) clash with the game's names.

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tessaly::test {

// An Xvfb server of 1024×768 pixels for one test, ended with it.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Where Xvfb is installed, if it is.
    static std::optional<std::filesystem::path> program();
    // Starts the server, its output in `folder`; the error text, empty once it answers on its display.
    std::string start(const std::filesystem::path& folder);
    // ":N", the display's name for DISPLAY.
    const std::string& name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// Clicks on a display's top-level window of a given title, in that window's own pixels.
class XTestPointer {
public:
    XTestPointer() = default;
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    // Connects to `display` and finds the window titled `title`; the error text, empty when found.
    std::string open(const std::string& display, const std::string& title);
    // The window's size in pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Moves the pointer to the window's pixel (x, y), then presses and releases the left button
    // `clicks` times: each press held `heldMs`, each press `apartMs` after the one before. The X
    // server waits those times itself (the extension's delays); answers once it has sent every
    // event to the window. Empty when done, else the error.
    std::string click(int x, int y, int clicks = 1, unsigned heldMs = 50, unsigned apartMs = 80);

private:
    struct Connection;
    Connection* m_x = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace tessaly::test
