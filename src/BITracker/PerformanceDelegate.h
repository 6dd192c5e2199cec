#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tessaly {

class Tracker;

// Samples frame rate and resident memory at growing intervals after tracking starts and reports
// each sample to the tracker.
class PerformanceDelegate {
public:
    // Null (after a console warning) without a tracker. The tracker owns the delegate.
    static std::unique_ptr<PerformanceDelegate> initWithTracker(Tracker* tracker);
    ~PerformanceDelegate();
    PerformanceDelegate(const PerformanceDelegate&) = delete;
    PerformanceDelegate& operator=(const PerformanceDelegate&) = delete;

    // Intervals in minutes: the first sample comes after the first interval, each later one the
    // next interval after its predecessor; after the last, sampling stops.
    void startPMWithTrackInterval(const std::vector<double>& minutes);
    void stopPM();

    bool running() const { return m_running; }
    const std::vector<double>& trackInterval() const { return m_trackInterval; }
    std::uint32_t frameCount() const { return m_frameCount; }

    // Each post (on the tracker's notification centre) counts one frame.
    static constexpr std::string_view kCountFrameNotification = "com.corvane.tracker.countFrame";

private:
    explicit PerformanceDelegate(Tracker* tracker);
    void schedule(double seconds);
    void sample();

    Tracker* m_tracker; // owns this
    std::uint32_t m_frameCount = 0;
    double m_lastTimeMs = 0;
    TimerRef m_timer;
    std::uint32_t m_repeatCount = 0;
    std::uint32_t m_totalRepeats = 0;
    std::vector<double> m_trackInterval;
    bool m_running = false;
    ObserverToken m_frameObserver;
};

} // namespace tessaly
