#pragma once

#include "foundation/RunLoop.h"

#include <functional>
#include <optional>

namespace tessaly {

// The render loop's heartbeat: a callback every third refresh of a 60 Hz screen (20 frames a
// second), driven by a repeating timer on the run loop's clock, so tests step frames exactly with
// RunLoop::advance. The loop must outlive the link.
class DisplayLink {
public:
    static constexpr int refreshRate = 60;
    static constexpr int frameInterval = 3;
    using Callback = std::function<void(DisplayLink&)>;

    DisplayLink(RunLoop& loop, Callback callback);
    ~DisplayLink() { stop(); }
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Starting a running link changes nothing; stop() inside the callback ends after that frame.
    void start();
    void stop();
    bool isRunning() const { return m_timer && m_timer->isValid(); }
    // When the next frame is delivered (the loop's monotonic seconds), while running.
    std::optional<double> nextFrameDate() const
    {
        return isRunning() ? std::optional<double>(m_timer->fireDate()) : std::nullopt;
    }

    // Refreshes per frame (at least 1): 3 by default; a running link keeps its beat from the next
    // frame on.
    void setFrameInterval(int interval);
    int currentFrameInterval() const { return m_frameInterval; }

    // Monotonic time (the loop's clock) of the frame being delivered, and the time between frames.
    double timestamp() const { return m_timestamp; }
    double duration() const { return static_cast<double>(m_frameInterval) / refreshRate; }
    // Frames delivered since the link was created.
    std::uint64_t frameCount() const { return m_frames; }

private:
    RunLoop& m_loop;
    Callback m_callback;
    TimerRef m_timer;
    int m_frameInterval = frameInterval;
    double m_timestamp = 0;
    std::uint64_t m_frames = 0;
};

} // namespace tessaly
