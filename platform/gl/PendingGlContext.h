#pragma once

#include "foundation/Result.h"
#include "gl/GlContext.h"

#include <functional>
#include <memory>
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

    // Starts making a headless context with these options. The driver's settings (its shader
    // cache) are applied here, on the calling thread, before the worker starts.
    static std::shared_ptr<PendingGlContext> startHeadless(GlContext::Options options = {});

    // Runs `make` on a thread of its own; what it makes is released from that thread.
    explicit PendingGlContext(Factory make);
    // Waits for the thread; a context never taken goes with it.
    ~PendingGlContext();
    PendingGlContext(const PendingGlContext&) = delete;
    PendingGlContext& operator=(const PendingGlContext&) = delete;

    // Waits for the context (or its failure) and hands it over, once; a second call fails.
    Made take();
    bool isTaken() const { return m_taken; }

private:
    std::thread m_thread;
    std::optional<Made> m_made;
    bool m_taken = false;
};

} // namespace tessaly
