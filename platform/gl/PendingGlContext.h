#pragma once

#include "foundation/Result.h"
#include "gl/GlContext.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tessaly {

// A headless context made on a thread of its own while the caller goes on: loading the driver
// (its libraries, their relocations and the shader compiler, a third of a second on llvmpipe)
// overlaps the caller's own work. The making thread lets go of the context when it is made;
// take() waits for it and hands it over to be made current on the taking thread, as EGL allows
// for a context current nowhere. A failure is handed over the same way, with its message.
class PendingGlContext {
public:
    using Made = Result<std::unique_ptr<GlContext>>;
    using Factory = std::function<Made()>;

    // A headless context with these options, to be made once start() is called. The driver's
    // settings (its shader cache) are applied here, on the calling thread.
    static std::shared_ptr<PendingGlContext> headless(GlContext::Options options = {});
    // The same, started at once.
    static std::shared_ptr<PendingGlContext> startHeadless(GlContext::Options options = {});

    // `make` runs on a thread of its own once started; what it makes is released from that thread.
    explicit PendingGlContext(Factory make);
    // Waits for the thread; a context never taken goes with it.
    ~PendingGlContext();
    PendingGlContext(const PendingGlContext&) = delete;
    PendingGlContext& operator=(const PendingGlContext&) = delete;

    // Starts the making thread; nothing if it started already. A thread the caller creates while
    // the driver's libraries are being loaded waits for them (the loader's lock), so the owner
    // starts this once its own threads of the launch are made.
    void start();
    // Waits for the context (or its failure) and hands it over, once; a second call fails.
    Made take();
    bool isTaken() const { return m_taken; }
    // Whether take() would return at once: the making thread is done (or was never needed).
    bool isReady() const { return m_taken || m_ready.load(std::memory_order_acquire); }
    // `call` runs once the making thread is done: on that thread, or at once on the caller's when
    // it is done already. One call is kept; a later one replaces it.
    void whenReady(std::function<void()> call);
    // How long take() held its caller waiting for the making thread, in seconds.
    double takeWaitSeconds() const { return m_takeWaitSeconds; }

private:
    Factory m_make;
    std::thread m_thread;
    bool m_started = false;
    std::optional<Made> m_made;
    bool m_taken = false;
    std::atomic<bool> m_ready { false };
    std::mutex m_readyMutex; // the ready flag's setting and the waiting call
    std::function<void()> m_onReady;
    double m_takeWaitSeconds = 0;
};

} // namespace tessaly
