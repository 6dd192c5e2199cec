#include "gl/PendingGlContext.h"

#include <EGL/egl.h>

#include <utility>

namespace tessaly {

std::shared_ptr<PendingGlContext> PendingGlContext::startHeadless(GlContext::Options options)
{
    // The driver reads its settings from the environment, which only this thread may write.
    GlContext::applyDriverSettings();
    return std::make_shared<PendingGlContext>([options] { return GlContext::createHeadlessWithSettings(options); });
}

PendingGlContext::PendingGlContext(Factory make)
{
    m_thread = std::thread([this, make = std::move(make)] {
        Made made = make();
        // Current nowhere, so that another thread may make it current.
        if (made)
            made.value()->release();
        // The thread's own EGL state goes with the thread.
        eglReleaseThread();
        m_made.emplace(std::move(made));
    });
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
    if (m_thread.joinable())
        m_thread.join();
    m_taken = true;
    if (!m_made)
        return Made::failure("the context made in the background is missing");
    Made made = std::move(*m_made);
    m_made.reset();
    return made;
}

} // namespace tessaly
