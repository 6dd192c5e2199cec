#include "script/ScriptContext.h"

#include "foundation/RunLoop.h"
#include "foundation/UrlSession.h"
#include "script/ViewSelector.h"
#include "ui/SyntheticTouches.h"
#include "ui/View.h"
#include "ui/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>

namespace tessaly {

namespace {

const char* nodeKind(std::filesystem::file_type type)
{
    using std::filesystem::file_type;
    switch (type) {
    case file_type::directory: return "a folder";
    case file_type::symlink: return "a link";
    case file_type::block: return "a block device";
    case file_type::character: return "a character device";
    case file_type::fifo: return "a named pipe";
    case file_type::socket: return "a socket";
    default: return "a node of another kind";
    }
}

} // namespace

ScriptContext::ScriptContext(NotificationCenter& center)
    : m_out(&std::cout)
{
    m_observer = center.observe({}, nullptr, [this](const Notification& n) { ++m_posted[n.name]; });
}

ScriptContext::~ScriptContext() = default;

RunLoop& ScriptContext::loop() const
{
    return RunLoop::main();
}

Result<View*> ScriptContext::shownView(std::string_view text) const
{
    using R = Result<View*>;
    Window* shown = window();
    if (!shown)
        return R::failure("there is no window yet");
    auto selector = ViewSelector::parse(text);
    if (!selector)
        return R::failure(selector.error());
    View* view = selector->find(*shown);
    if (!view)
        return R::failure("no view on screen matches \"" + std::string(text) + "\"");
    return view;
}

Result<Point> ScriptContext::touchPointOf(View& view, std::string_view name) const
{
    using R = Result<Point>;
    Window* shown = window();
    if (!shown)
        return R::failure("there is no window yet");
    shown->layoutIfNeeded();
    for (const View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01)
            return R::failure("\"" + std::string(name) + "\" is not shown");
    if (!view.isDescendantOf(shown) && &view != shown)
        return R::failure("\"" + std::string(name) + "\" is not on screen");
    const Point center = view.convertPointTo(view.bounds().center(), nullptr);
    const std::string at = "(" + std::to_string(int(center.x)) + "," + std::to_string(int(center.y)) + ")";
    if (!shown->bounds().contains(center))
        return R::failure("\"" + std::string(name) + "\" has its centre " + at + " outside the screen");
    View* hit = shown->hitTest(center);
    if (!hit || (hit != &view && !hit->isDescendantOf(&view)))
        return R::failure("\"" + std::string(name) + "\" is covered at its centre " + at + " by "
            + (hit ? ViewSelector::describe(*hit) : std::string("nothing that takes touches")));
    return center;
}

Status ScriptContext::tapView(View& view, std::string_view name)
{
    auto point = touchPointOf(view, name);
    if (!point)
        return Status::failure(point.error());
    SyntheticTouches(*window()).tap(*point);
    pump();
    return {};
}

Status ScriptContext::tapView(View* view, std::string_view name)
{
    if (!view)
        return Status::failure("\"" + std::string(name) + "\" is not on screen");
    return tapView(*view, name);
}

Status ScriptContext::writeScreenshot(const std::filesystem::path& path) const
{
    if (!m_screenshot)
        return Status::failure("nothing on screen to take a picture of");
    // The picture is written beside the path and renamed over it, which would replace whatever
    // node is there: only a regular file (or nothing) may be replaced. A link is not followed.
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (!error && status.type() != std::filesystem::file_type::regular
        && status.type() != std::filesystem::file_type::not_found)
        return Status::failure(
            path.string() + " is " + nodeKind(status.type()) + ", not a regular file; nothing is written");
    return m_screenshot(path);
}

void ScriptContext::setStateProvider(std::string name, std::function<Value()> provider)
{
    for (auto& [key, existing] : m_state) {
        if (key == name) {
            existing = std::move(provider);
            return;
        }
    }
    m_state.emplace_back(std::move(name), std::move(provider));
}

bool ScriptContext::hasStateProvider(std::string_view name) const
{
    for (const auto& [key, provider] : m_state)
        if (key == name)
            return true;
    return false;
}

Value ScriptContext::state(std::string_view only) const
{
    Value out = Value::dictionary();
    for (const auto& [key, provider] : m_state)
        if (only.empty() || key == only)
            out.set(key, provider());
    return out;
}

std::size_t ScriptContext::postCount(std::string_view name) const
{
    auto it = m_posted.find(name);
    return it == m_posted.end() ? 0 : it->second;
}

bool ScriptContext::takePost(std::string_view name)
{
    auto taken = m_taken.find(name);
    std::size_t used = taken == m_taken.end() ? 0 : taken->second;
    if (postCount(name) <= used)
        return false;
    m_taken[std::string(name)] = used + 1;
    return true;
}

void ScriptContext::setEnvironment(std::string name, std::string serverUrl)
{
    m_environment = std::move(name);
    m_serverUrl = std::move(serverUrl);
}

Result<ServerControl> ScriptContext::server() const
{
    if (m_environment != kLocalEnvironment)
        return Result<ServerControl>::failure(
            "the server is steered only in the \"local\" environment, not \"" + m_environment + "\"");
    return ServerControl::forAddress(m_serverUrl);
}

void ScriptContext::pump()
{
    loop().pump();
    // A shown frame lays the views out before drawing them, and what a layout starts (a table's new
    // cells loading their tiles on the next turn) runs from then on. The player draws only for a
    // picture, so it lays out here, at every step of the clock, as the shown game would.
    if (Window* shown = window())
        shown->layoutIfNeeded();
    if (m_frameHook && !m_frameHook())
        m_stopped = true;
}

bool ScriptContext::networkBusy() const
{
    return UrlSession::shared().runningCount() > 0;
}

bool ScriptContext::busy() const
{
    if (networkBusy())
        return true;
    return std::any_of(m_workProbes.begin(), m_workProbes.end(), [](const auto& probe) { return probe(); });
}

Status ScriptContext::waitUntil(const std::function<bool()>& done, double gameSeconds, const std::string& what)
{
    RunLoop& runLoop = loop();
    const bool manual = runLoop.clock().isManual();
    using Clock = std::chrono::steady_clock;
    // Real time counts only while the game's clock stands still for a reply or a job off the main
    // thread: a guard against a hang, never what a wait waits for. On the manual clock a wait ends
    // when its condition holds or its game time has passed, however busy the machine is.
    std::optional<Clock::time_point> stillSince;
    const double startTime = runLoop.time();
    while (true) {
        pump();
        if (done())
            return {};
        if (m_stopped)
            return Status::failure(what + " was still awaited when the window closed");
        // A reply on its way is waited for with the clock standing still.
        const bool waiting = busy();
        const double moved = runLoop.time() - startTime;
        if (waiting) {
            const auto now = Clock::now();
            if (!stillSince)
                stillSince = now;
            else if (std::chrono::duration<double>(now - *stillSince).count() > realTimeoutSeconds)
                return Status::failure(what + " did not happen within "
                    + std::to_string(std::lround(realTimeoutSeconds)) + " s of real time"
                    + (networkBusy() ? " (a request is still waiting for its reply)"
                                     : " (a job off the main thread is still running)"));
        } else {
            stillSince.reset();
            if (moved >= gameSeconds - 1e-9)
                return Status::failure(
                    what + " did not happen within " + std::to_string(std::lround(gameSeconds)) + " s");
        }
        if (!manual || waiting)
            runLoop.runOnce(0.005);
        else
            runLoop.advance(std::min(tickSeconds, gameSeconds - moved));
    }
}

std::optional<long long> ScriptContext::heldReplies() const
{
    auto control = server();
    if (!control)
        return std::nullopt;
    auto held = control->heldCount();
    if (!held)
        return std::nullopt;
    return *held;
}

bool ScriptContext::onlyHeldRepliesOnTheirWay() const
{
    if (std::any_of(m_workProbes.begin(), m_workProbes.end(), [](const auto& probe) { return probe(); }))
        return false;
    const std::size_t running = UrlSession::shared().runningCount();
    if (running == 0)
        return true;
    // Asked after the question's own request has ended, so it does not count itself.
    auto held = heldReplies();
    return held && UrlSession::shared().runningCount() <= static_cast<std::size_t>(*held);
}

bool ScriptContext::letRepliesIn(std::chrono::steady_clock::time_point until)
{
    RunLoop& runLoop = loop();
    // The local server answers in milliseconds of real time, so a reply on its way arrives before
    // the clock moves on; otherwise a jump of the manual clock would time out a request the server
    // was answering. The clock moves again once every request in flight is one the local server
    // holds back on purpose, which the script releases when it chooses. How long the machine takes
    // does not matter; real time only guards against a hang, and a stop (SIGTERM, the window
    // closed) is heard while waiting.
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const bool steered = server().ok();
    while (!m_stopped && busy()) {
        const auto now = Clock::now();
        if (now >= until)
            return false;
        if (steered && onlyHeldRepliesOnTheirWay())
            return true;
        if (!steered && std::chrono::duration<double>(now - started).count() >= replyGraceSeconds)
            return false;
        runLoop.runOnce(0.005);
        if (m_frameHook && !m_frameHook())
            m_stopped = true;
    }
    return true;
}

Status ScriptContext::advance(double seconds)
{
    RunLoop& runLoop = loop();
    const double start = runLoop.time();
    const double end = start + seconds;
    using Clock = std::chrono::steady_clock;
    // One allowance of real time for the whole advance, however many steps it takes: letting
    // replies in and the steps themselves. A reply that trickles in (a byte a second) is waited
    // for within it and then meets its time-out on the game's clock like any other.
    const auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(realTimeoutSeconds));
    const auto until = Clock::now() + budget;
    bool waitForReplies = true;
    while (runLoop.time() < end - 1e-9) {
        if (runLoop.clock().isManual() && waitForReplies)
            waitForReplies = letRepliesIn(until);
        if (m_stopped)
            break;
        if (Clock::now() >= until)
            return Status::failure("advance " + std::to_string(std::lround(seconds)) + " reached only "
                + std::to_string(std::lround(runLoop.time() - start)) + " s within "
                + std::to_string(std::lround(realTimeoutSeconds)) + " s of real time"
                + (networkBusy() ? " (a request is still waiting for its reply)" : ""));
        runLoop.advance(std::min(tickSeconds, end - runLoop.time()));
        pump();
        if (!runLoop.clock().isManual() || m_stopped)
            break;
    }
    return {};
}

} // namespace tessaly
