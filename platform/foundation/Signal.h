#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessaly {

class SignalConnection;

// One typed event of one sender: the object that sends it owns it, and whoever made both joins a
// listener to it, so the sender and its listeners know each other by type rather than by a name
// on the process-wide centre. emit() calls every listener, in the order they were connected,
// before it returns. Main thread only.
//
// connect() answers a connection that disconnects as it goes; a listener disconnected while the
// signal is emitted is not called after that, and one connected meanwhile first hears the next
// emission. The signal going first leaves its connections empty.
template <class... Args> class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal()
        : m_listeners(std::make_shared<Listeners>())
    {
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] SignalConnection connect(Listener listener);

    void emit(Args... args) const
    {
        // A copy: listeners may connect and disconnect while they are called.
        const auto entries = m_listeners->entries;
        for (const auto& entry : entries)
            if (entry->connected)
                entry->listener(args...);
    }

    std::size_t listenerCount() const { return m_listeners->entries.size(); }

private:
    struct Entry {
        Listener listener;
        bool connected = true;
    };
    struct Listeners {
        std::vector<std::shared_ptr<Entry>> entries;
    };

    std::shared_ptr<Listeners> m_listeners;
};

// A listener's hold on a signal: destroyed or reset, it disconnects the listener; it does nothing
// once the signal is gone.
class SignalConnection {
public:
    SignalConnection() = default;
    SignalConnection(SignalConnection&& other) noexcept
        : m_disconnect(std::exchange(other.m_disconnect, nullptr))
    {
    }
    SignalConnection& operator=(SignalConnection&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_disconnect = std::exchange(other.m_disconnect, nullptr);
        }
        return *this;
    }
    SignalConnection(const SignalConnection&) = delete;
    SignalConnection& operator=(const SignalConnection&) = delete;
    ~SignalConnection() { reset(); }

    void reset()
    {
        if (auto disconnect = std::exchange(m_disconnect, nullptr))
            disconnect();
    }
    bool isConnected() const { return static_cast<bool>(m_disconnect); }

private:
    template <class... Args> friend class Signal;
    explicit SignalConnection(std::function<void()> disconnect)
        : m_disconnect(std::move(disconnect))
    {
    }

    std::function<void()> m_disconnect;
};

template <class... Args> SignalConnection Signal<Args...>::connect(Listener listener)
{
    auto entry = std::make_shared<Entry>(Entry { std::move(listener), true });
    m_listeners->entries.push_back(entry);
    std::weak_ptr<Listeners> weakListeners = m_listeners;
    std::weak_ptr<Entry> weakEntry = entry;
    return SignalConnection([weakListeners, weakEntry] {
        auto entry = weakEntry.lock();
        if (!entry)
            return;
        // Not called after this, even by an emission that copied the list before; the listener
        // itself stays, since it may be the one running.
        entry->connected = false;
        if (auto listeners = weakListeners.lock())
            std::erase(listeners->entries, entry);
    });
}

} // namespace tessaly
