#pragma once

// The server's log marked at the client's "system_ready", for runs that compare what the game sent
// from then on.

#include "foundation/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tessaly::test {

// Marks the server's log at the client's "system_ready": the newest entry when the notification
// is posted. Made before the game registers its own observers (before the session boots), it
// reads the log before any of them sends anything, and before the start-up's last step starts the
// calls that follow the notice in the same pass: a log read once the pass is over may already hold
// their requests, as a request goes out in the pass that starts it.
class ReadyMark {
public:
    // `newestSeq` reads the server's newest log entry (the seq of the last entry, 0 for none).
    explicit ReadyMark(std::function<std::uint64_t()> newestSeq)
    {
        auto seq = m_seq;
        auto posted = m_posted;
        NotificationCenter::defaultCenter().addObserver(kSystemReady, nullptr, std::weak_ptr<const void>(m_owner),
            [newestSeq = std::move(newestSeq), seq, posted](const Notification&) {
                if (*posted)
                    return;
                *posted = true;
                *seq = newestSeq();
            });
    }
    ~ReadyMark() { NotificationCenter::defaultCenter().removeObserver(m_owner.get()); }
    ReadyMark(const ReadyMark&) = delete;
    ReadyMark& operator=(const ReadyMark&) = delete;

    bool isSet() const { return *m_posted; }
    std::uint64_t seq() const { return *m_seq; }

private:
    static constexpr const char* kSystemReady = "system_ready";

    std::shared_ptr<std::uint64_t> m_seq = std::make_shared<std::uint64_t>(0);
    std::shared_ptr<bool> m_posted = std::make_shared<bool>(false);
    std::shared_ptr<int> m_owner = std::make_shared<int>(0);
};

} // namespace tessaly::test
