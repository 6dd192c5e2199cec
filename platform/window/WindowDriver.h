#pragma once

#include "foundation/Result.h"
#include "ui/Compositor.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "window/DeviceProfile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// Input as a window system reports it, in screen points.
struct InputEvent {
    enum class Kind {
        MouseDown,
        MouseMove,
        MouseUp,
        Wheel,
        Text,
        Backspace,
        Return,
        Quit,
        // The window losing and regaining the focus, being minimised and restored.
        FocusLost,
        FocusGained,
        Minimized,
        Restored,
        // The window system lost the shown picture and wants it again.
        Exposed,
    };
    Kind kind = Kind::MouseMove;
    Point position;
    bool ctrl = false;
    double wheel = 0; // notches; positive away from the user
    std::string text;
};

// Where composed pictures go and input comes from: a real window, or nothing at all.
class WindowDriver {
public:
    virtual ~WindowDriver() = default;
    virtual Status open(const DeviceProfile& device, const std::string& title) = 0;
    // One composed picture: ARGB32 premultiplied, native byte order. `changed`, when given, lists
    // the only boxes of the picture that differ from the one presented before (maybe none).
    virtual void present(
        const std::uint8_t* pixels, int width, int height, int stride, const std::vector<PixelBox>* changed = nullptr)
        = 0;
    // The input since the last call.
    virtual std::vector<InputEvent> poll() = 0;
    virtual bool isHeadless() const = 0;
    // What the window shows now, read back from it (RGBA); drivers without a window have none.
    virtual Result<DecodedPixels> readBack() const { return Result<DecodedPixels>::failure("there is no window"); }
    // A descriptor that becomes readable when the window system has something for poll(), so a
    // program whose beat has slowed at rest still answers a finger at once; -1 when there is none.
    virtual int eventDescriptor() const { return -1; }
};

// No window: pictures are kept by the host's compositor (and can be written as PNG); input comes
// only from inject().
class HeadlessDriver final : public WindowDriver {
public:
    Status open(const DeviceProfile&, const std::string&) override { return {}; }
    void present(const std::uint8_t*, int, int, int, const std::vector<PixelBox>*) override { ++m_presented; }
    std::vector<InputEvent> poll() override
    {
        std::vector<InputEvent> out;
        out.swap(m_queue);
        return out;
    }
    bool isHeadless() const override { return true; }

    void inject(InputEvent event) { m_queue.push_back(std::move(event)); }
    int presentedFrames() const { return m_presented; }

private:
    std::vector<InputEvent> m_queue;
    int m_presented = 0;
};

} // namespace tessaly
