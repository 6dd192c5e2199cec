/*
 * Delivers named notifications synchronously from a poster to the registrations that match. The
 * registrations live in a shared State, so a running post and the tokens can refer to it without
 * depending on the centre object. The add paths build a Registration and append it with a fresh
 * id; post() copies the matching ones to a list and calls them from there, which lets callbacks
 * add, remove or post again meanwhile. Removal marks a registration as well as unlisting it,
 * because such a list may still hold it.
 */
#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace tessaly {

struct NotificationCenter::Registration {
    std::uint64_t id = 0;
    std::string name;
    const void* sender = nullptr;
    const void* owner = nullptr;
    bool weakOwner = false;
    std::weak_ptr<const void> ownerRef;
    Callback callback;
    bool removed = false; // set when removed during a post that still holds it
};

struct NotificationCenter::State {
    std::vector<std::shared_ptr<Registration>> registrations;
    Callback hook;
    // Starts at 1 because a token uses id 0 for no registration.
    std::uint64_t nextId = 1;

    void erase(const std::function<bool(const Registration&)>& match)
    {
        auto it = std::remove_if(registrations.begin(), registrations.end(), [&](const auto& r) {
            if (!match(*r))
                return false;
            r->removed = true;
            // Free captures now; a post in progress keeps only the husk.
            r->callback = nullptr;
            return true;
        });
        registrations.erase(it, registrations.end());
    }
};

NotificationCenter::NotificationCenter()
    : m_state(std::make_shared<State>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

// The id exists only after this call: observe() passes a copy of its pointer so that it can read
// the id for its token afterwards.
void NotificationCenter::add(std::shared_ptr<Registration> registration)
{
    registration->id = m_state->nextId++;
    m_state->registrations.push_back(std::move(registration));
}

void NotificationCenter::addObserver(std::string name, const void* sender, const void* owner, Callback callback)
{
    if (!callback)
        return;
    auto r = std::make_shared<Registration>();
    r->name = std::move(name);
    r->sender = sender;
    r->owner = owner;
    r->callback = std::move(callback);
    add(std::move(r));
}

void NotificationCenter::addObserver(
    std::string name, const void* sender, std::weak_ptr<const void> owner, Callback callback)
{
    // The lock both refuses an owner already gone and yields the raw pointer that removeObserver()
    // later compares.
    auto alive = owner.lock();
    if (!callback || !alive)
        return;
    auto r = std::make_shared<Registration>();
    r->name = std::move(name);
    r->sender = sender;
    r->owner = alive.get();
    r->weakOwner = true;
    r->ownerRef = std::move(owner);
    r->callback = std::move(callback);
    add(std::move(r));
}

ObserverToken NotificationCenter::observe(std::string name, const void* sender, Callback callback)
{
    if (!callback)
        return {};
    auto r = std::make_shared<Registration>();
    r->name = std::move(name);
    r->sender = sender;
    r->callback = std::move(callback);
    add(r);
    return ObserverToken(m_state, r->id);
}

void NotificationCenter::removeObserver(const void* owner)
{
    // Registrations made by observe() have a null owner, so without this test a null argument
    // would match and remove them while their tokens still live.
    if (owner)
        m_state->erase([owner](const Registration& r) { return r.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name)
{
    if (owner)
        m_state->erase([owner, name](const Registration& r) { return r.owner == owner && r.name == name; });
}

void NotificationCenter::post(std::string_view name, const void* sender, Value userInfo)
{
    // Keep the state alive even if an observer destroys this centre (a test-local one).
    auto state = m_state;
    Notification notification { std::string(name), sender, std::move(userInfo) };
    if (state->hook) {
        // Called through a copy, since the hook may replace itself. It runs before the matching
        // below, so an observer it adds still hears this notification.
        auto hook = state->hook;
        hook(notification);
    }

    bool sawExpired = false;
    // Fixed before the first call: callbacks may change the registrations vector, which would
    // invalidate an iteration over it, and the shared pointers keep removed entries readable.
    std::vector<std::shared_ptr<Registration>> matching;
    for (const auto& r : state->registrations) {
        if ((r->name.empty() || r->name == name) && (!r->sender || r->sender == sender))
            matching.push_back(r);
    }
    for (const auto& r : matching) {
        if (r->removed)
            continue;
        std::shared_ptr<const void> owner;
        if (r->weakOwner) {
            owner = r->ownerRef.lock(); // held for the call so the owner cannot die inside it
            if (!owner) {
                sawExpired = true;
                continue;
            }
        }
        auto callback = r->callback; // the call may remove (and clear) its own registration
        callback(notification);
    }
    // Done after the loop and for the whole centre, so registrations under other names whose weak
    // owners have expired go too.
    if (sawExpired)
        state->erase([](const Registration& r) { return r.weakOwner && r.ownerRef.expired(); });
}

void NotificationCenter::setPostHook(Callback hook)
{
    m_state->hook = std::move(hook);
}

std::size_t NotificationCenter::observerCount() const
{
    return m_state->registrations.size();
}

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_state(std::move(other.m_state))
    , m_id(std::exchange(other.m_id, 0))
{
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept
{
    // Without this test a self-move would reset the token and remove its own registration.
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void ObserverToken::reset()
{
    if (auto state = m_state.lock()) {
        const auto id = m_id;
        state->erase([id](const NotificationCenter::Registration& r) { return r.id == id; });
    }
    m_state.reset();
    m_id = 0;
}

bool ObserverToken::isActive() const
{
    auto state = m_state.lock();
    if (!state || m_id == 0)
        return false;
    return std::any_of(
        state->registrations.begin(), state->registrations.end(), [this](const auto& r) { return r->id == m_id; });
}

} // namespace tessaly
