#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/Result.h"
#include "foundation/Value.h"
#include "script/ServerControl.h"
#include "ui/Geometry.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class RunLoop;
class View;
class Window;

// What the steps of a script work on: the main run loop and its clock, the notifications posted
// since the context was made, the window that touches go into, the picture of the screen, the
// state that "state" prints and the local server. Whoever runs a script (the executable, the
// test session) fills in the parts it has.
class ScriptContext {
public:
    explicit ScriptContext(NotificationCenter& center = NotificationCenter::defaultCenter());
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    RunLoop& loop() const;

    // ---- The screen
    void setWindowProvider(std::function<Window*()> provider) { m_window = std::move(provider); }
    Window* window() const { return m_window ? m_window() : nullptr; }
    // The first view on screen that a selector ("id:okButton") names; the error says why none.
    Result<View*> shownView(std::string_view selector) const;
    void setScreenshotWriter(std::function<Status(const std::filesystem::path&)> writer)
    {
        m_screenshot = std::move(writer);
    }
    // A finger on `view`: the view must be on screen, inside the window, and be what the window's
    // hit test reaches at its centre (or a view inside it); the answer is that centre in window
    // coordinates, else an error naming `name` and whatever covers it.
    Result<Point> touchPointOf(View& view, std::string_view name) const;
    // A tap there through the window's own event path (the way an SDL finger or mouse comes),
    // then a turn of the loop. Every step that stands for a player's press comes through here.
    Status tapView(View& view, std::string_view name);
    Status tapView(View* view, std::string_view name);
    // Writes what is on screen as a PNG at `path`, by a temporary file beside it and a rename; a
    // path that exists as anything but a regular file (a pipe, a device, a link) is refused.
    Status writeScreenshot(const std::filesystem::path& path) const;

    // Called after each turn of the loop a step makes: a window run shows its frames from here and
    // answers false once the window was closed, which stops the run.
    void setFrameHook(std::function<bool()> hook) { m_frameHook = std::move(hook); }
    bool isStopped() const { return m_stopped; }

    // ---- Printed state: each provider adds one member to the JSON line of "state".
    void setStateProvider(std::string name, std::function<Value()> provider);
    bool hasStateProvider(std::string_view name) const;
    // Every provider's member, or only the named one.
    Value state(std::string_view only = {}) const;
    void setOutput(std::ostream& out) { m_out = &out; }
    std::ostream& out() const { return *m_out; }

    // ---- Notifications
    std::size_t postCount(std::string_view name) const;
    // Waits consume posts: the n-th wait for a name is met by its n-th post, so a post that came
    // while an earlier step ran is not missed and one post does not meet two waits.
    bool takePost(std::string_view name);

    // ---- The local server, refused unless the environment is "local"
    void setEnvironment(std::string name, std::string serverUrl);
    const std::string& environmentName() const { return m_environment; }
    Result<ServerControl> server() const;

    // ---- Time
    // Pumps the loop until `done` holds. While a network request is in flight or a probed job runs
    // the loop only pumps, so replies arrive without the game's time moving; otherwise the manual
    // clock moves in steps of tickSeconds (display-link ticks and all), at most `gameSeconds` in
    // all. Real time only bounds a stand-still: realTimeoutSeconds without the clock able to move.
    Status waitUntil(const std::function<bool()>& done, double gameSeconds, const std::string& what);
    // Moves the clock by `seconds` in steps of tickSeconds, pumping between them. Before each
    // step, replies on their way and probed jobs are let in first, whatever they take in real
    // time, until every request in flight is one the local server holds back on purpose (without
    // a local server to ask, for at most replyGraceSeconds of real time). The whole advance
    // takes at most realTimeoutSeconds of real time: past it, it fails saying how far the clock
    // came. A stop (the frame hook answering false) ends it at once.
    Status advance(double seconds);
    bool networkBusy() const;
    // Work off the main thread whose answer the game waits for (a scene archive's unpack): while a
    // probe answers true, waits and advances hold the clock as for a reply on its way, so times
    // on the manual clock do not depend on how fast the machine is.
    void addWorkProbe(std::function<bool()> probe) { m_workProbes.push_back(std::move(probe)); }
    // A reply or a probed job is on its way.
    bool busy() const;
    // One turn of the loop without moving time, then the frame hook.
    void pump();

    double tickSeconds = 0.05;
    double defaultWaitSeconds = 120;
    // The guard against a hang: minutes, never what a step waits for.
    double realTimeoutSeconds = 300;
    double replyGraceSeconds = 5;

    static constexpr std::string_view kLocalEnvironment = "local";

private:
    // How many replies the local server holds back on purpose; none without a local server.
    std::optional<long long> heldReplies() const;
    // No probed job runs and every request in flight is held by the local server.
    bool onlyHeldRepliesOnTheirWay() const;
    // Lets replies on their way in, until `until` at the latest; false when one is still on its
    // way past that or past the grace (the rest of the advance then moves without waiting).
    bool letRepliesIn(std::chrono::steady_clock::time_point until);

    std::function<Window*()> m_window;
    std::function<Status(const std::filesystem::path&)> m_screenshot;
    std::function<bool()> m_frameHook;
    std::vector<std::function<bool()>> m_workProbes;
    bool m_stopped = false;
    std::vector<std::pair<std::string, std::function<Value()>>> m_state;
    std::ostream* m_out;
    ObserverToken m_observer;
    std::map<std::string, std::size_t, std::less<>> m_posted;
    std::map<std::string, std::size_t, std::less<>> m_taken;
    std::string m_environment;
    std::string m_serverUrl;
};

} // namespace tessaly
