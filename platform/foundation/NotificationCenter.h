#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

struct Notification {
    std::string name;
    const void* sender = nullptr; // opaque identity of the poster; never dereferenced
    Value userInfo; // null when the poster gave none
};

class ObserverToken;

// Synchronous notifications: post() calls every matching observer, in registration order, before
// it returns. Main-thread only; other threads hand work over with RunLoop::performOnMain.
//
// Registrations are grouped by owner, an opaque pointer (usually the observing object's `this`):
// removeObserver(owner) drops all of them. Three ways to make sure a dead owner is never called:
//   - a raw owner must call removeObserver(this) before it dies (the classic contract);
//   - a weak owner (std::weak_ptr) is checked before every call and dropped once expired;
//   - observe() returns a token whose destruction removes the registration.
// An observer removed while a post is running is not called after its removal; one added while
// a post is running first hears the next post.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The program-wide centre. Tests may construct centres of their own.
    static NotificationCenter& defaultCenter();

    // `name` empty: every notification. `sender` null: any sender; otherwise only posts whose
    // sender is that identity.
    void addObserver(std::string name, const void* sender, const void* owner, Callback callback);
    // Weak owner: once the owner is gone the callback is never made. removeObserver(p) matches the
    // pointer the weak_ptr was made from (a shared_ptr<T> keys as the T*).
    void addObserver(std::string name, const void* sender, std::weak_ptr<const void> owner, Callback callback);
    // A registration that lives exactly as long as the returned token.
    [[nodiscard]] ObserverToken observe(std::string name, const void* sender, Callback callback);

    // Removes every registration of `owner`, or only those for `name`.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, std::string_view name);

    void post(std::string_view name, const void* sender = nullptr, Value userInfo = {});

    // One hook that sees every post (name, sender, user information) before any observer; an
    // empty function removes it. The application installs its notification logging here.
    void setPostHook(Callback hook);

    // Live registrations (expired weak owners are counted until the next post drops them).
    std::size_t observerCount() const;

private:
    friend class ObserverToken;
    struct Registration;
    struct State;
    void add(std::shared_ptr<Registration> registration);

    std::shared_ptr<State> m_state;
};

// Removes its registration when destroyed or reset; does nothing if the centre is gone first.
class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken() { reset(); }

    void reset();
    bool isActive() const;

private:
    friend class NotificationCenter;
    ObserverToken(std::weak_ptr<NotificationCenter::State> state, std::uint64_t id)
        : m_state(std::move(state))
        , m_id(id)
    {
    }

    std::weak_ptr<NotificationCenter::State> m_state;
    std::uint64_t m_id = 0;
};

} // namespace tessaly
