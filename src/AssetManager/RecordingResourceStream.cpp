/*
 * Notes each stream call twice: in m_requests, which stays as the record, and in m_waiting, which
 * a pair leaves when it is answered or withdrawn. deliver and fail share answer, which tells
 * success from failure by whether it gets a byte vector.
 */
#include "AssetManager/RecordingResourceStream.h"

#include <algorithm>

namespace tessaly {

bool RecordingResourceStream::stream(
    const std::string& resourceKey, int classification, bool skipVersioning, cppCallback* success, cppCallback* failure)
{
    Request request { resourceKey, classification, skipVersioning, success, failure };
    m_requests.push_back(request);
    m_waiting.push_back(request);
    // Repeated requests are accepted too: the same pair streamed twice waits twice and is answered
    // twice.
    return true;
}

void RecordingResourceStream::unregisterForUpdates(
    const std::string& resourceKey, cppCallback* success, cppCallback* failure)
{
    // Recorded even if no request matches; 0 and false merely fill the fields a withdrawal does
    // not have.
    m_withdrawals.push_back({ resourceKey, 0, false, success, failure });
    std::erase_if(m_waiting,
        [&](const Request& r) { return r.key == resourceKey && r.success == success && r.failure == failure; });
}

std::size_t RecordingResourceStream::requestCount(const std::string& key) const
{
    return static_cast<std::size_t>(
        std::count_if(m_requests.begin(), m_requests.end(), [&](const Request& r) { return r.key == key; }));
}

std::size_t RecordingResourceStream::deliver(const std::string& key, const std::vector<std::uint8_t>& bytes)
{
    // An empty vector still counts as success, since only the pointer is tested.
    return answer(key, &bytes);
}

std::size_t RecordingResourceStream::fail(const std::string& key)
{
    return answer(key, nullptr);
}

std::size_t RecordingResourceStream::answer(const std::string& key, const std::vector<std::uint8_t>* bytes)
{
    // Take the pairs out first: a callback may request the key again while it runs.
    std::vector<Request> due;
    // Order is kept: with a, b, a waiting, an answer for a leaves b in the list and calls the two
    // a pairs in the order requested.
    auto it = std::stable_partition(m_waiting.begin(), m_waiting.end(), [&](const Request& r) { return r.key != key; });
    due.assign(it, m_waiting.end());
    m_waiting.erase(it, m_waiting.end());
    for (const Request& r : due) {
        if (bytes) {
            if (r.success)
                r.success->call(key, bytes->data(), bytes->size());
        } else if (r.failure) {
            r.failure->call(key, nullptr, 0);
        }
    }
    return due.size();
}

void RecordingResourceStream::forgetFailure(const std::string& resourceKey)
{
    m_forgotten.push_back(resourceKey);
}

} // namespace tessaly
