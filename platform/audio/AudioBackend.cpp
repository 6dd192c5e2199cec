/*
 * Keeps one process-wide backend behind a mutex, building the mixer one only when a request finds
 * none.
 */
#include "audio/AudioBackend.h"

#include "audio/MixerAudioBackend.h"

#include <mutex>

namespace tessaly {

namespace {
std::mutex g_mutex;
std::shared_ptr<AudioBackend> g_current;
} // namespace

std::shared_ptr<AudioBackend> AudioBackend::current()
{
    std::lock_guard lock(g_mutex);
    if (!g_current)
        g_current = std::make_shared<MixerAudioBackend>();
    return g_current;
}

std::shared_ptr<AudioBackend> AudioBackend::install(std::shared_ptr<AudioBackend> backend)
{
    std::lock_guard lock(g_mutex);
    // The parameter now holds the previous backend, null if none was set.
    std::swap(g_current, backend);
    return backend;
}

} // namespace tessaly
