/*
 * Makes a GL context on a background thread and passes it on to the thread that asks for it. The
 * factory's result, a failure included, travels through m_made: the making thread fills it before
 * raising the ready flag, and take() reads it only after joining that thread.
 */
#include "gl/PendingGlContext.h"

#include <EGL/egl.h>

#include <chrono>
#include <utility>

namespace tessaly {

std::shared_ptr<PendingGlContext> PendingGlContext::headless(GlContext::Options options)
{
    // The driver reads its settings from the environment, which only this thread may write.
    GlContext::applyDriverSettings();
    // The options are captured by value, since the factory runs after this call may have returned.
    return std::make_shared<PendingGlContext>([options] { return GlContext::createHeadlessWithSettings(options); });
}

std::shared_ptr<PendingGlContext> PendingGlContext::startHeadless(GlContext::Options options)
{
    auto pending = headless(options);
    pending->start();
    return pending;
}

PendingGlContext::PendingGlContext(Factory make)
    : m_make(std::move(make))
{
}

void PendingGlContext::start()
{
    if (m_started || m_taken)
        return;
    m_started = true;
    m_thread = std::thread([this] {
        Made made = m_make();
        // Current nowhere, so that another thread may make it current.
        if (made)
            made.value()->release();
        // The thread's own EGL state goes with the thread.
        eglReleaseThread();
        m_made.emplace(std::move(made));
        std::function<void()> onReady;
        {
            std::lock_guard lock(m_readyMutex);
            m_ready.store(true, std::memory_order_release);
            // Moved out under the lock but run after it, so the call may itself use whenReady()
            // without a deadlock.
            onReady = std::move(m_onReady);
        }
        if (onReady)
            onReady();
    });
}

void PendingGlContext::whenReady(std::function<void()> call)
{
    // Checking the flag and storing the call are one step under the lock; otherwise the making
    // thread could finish in between and the call would never run.
    std::unique_lock lock(m_readyMutex);
    if (!isReady()) {
        m_onReady = std::move(call);
        return;
    }
    lock.unlock();
    if (call)
        call();
}

PendingGlContext::~PendingGlContext()
{
    if (m_thread.joinable())
        m_thread.join();
}

PendingGlContext::Made PendingGlContext::take()
{
    if (m_taken)
        return Made::failure("the context made in the background was handed over already");
    // Starts the making if nobody has, so take() needs no earlier start().
    start();
    const auto waitFrom = std::chrono::steady_clock::now();
    if (m_thread.joinable())
        m_thread.join();
    m_takeWaitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - waitFrom).count();
    m_taken = true;
    if (!m_made)
        return Made::failure("the context made in the background is missing");
    Made made = std::move(*m_made);
    m_made.reset();
    return made;
}

} // namespace tessaly
