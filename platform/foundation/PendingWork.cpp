#include "foundation/PendingWork.h"

namespace tessaly {

struct PendingWork::Origin::State {
    int held = 0;
    int taken = 0;
};

namespace {

// The origin work started now belongs to (main thread only, as every control is).
std::shared_ptr<PendingWork::Origin::State>& current()
{
    static std::shared_ptr<PendingWork::Origin::State> state;
    return state;
}

// A claim: the hold it counts, and the origin it continues in a Scope(claim).
struct Hold {
    explicit Hold(std::shared_ptr<PendingWork::Origin::State> state)
        : origin(std::move(state))
    {
        ++origin->held;
        ++origin->taken;
    }
    ~Hold() { --origin->held; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    std::shared_ptr<PendingWork::Origin::State> origin;
};

} // namespace

PendingWork::Origin::Origin()
    : m_state(std::make_shared<State>())
{
}

bool PendingWork::Origin::isBusy() const
{
    return m_state->held > 0;
}

bool PendingWork::Origin::hasClaimed() const
{
    return m_state->taken > 0;
}

int PendingWork::Origin::claimsTaken() const
{
    return m_state->taken;
}

PendingWork::Scope::Scope(const Origin& origin)
    : m_previous(current())
{
    current() = origin.m_state;
}

PendingWork::Scope::Scope(const Claim& claim)
    : m_previous(current())
{
    if (claim)
        current() = static_cast<Hold*>(claim.get())->origin;
}

PendingWork::Scope::~Scope()
{
    current() = std::static_pointer_cast<Origin::State>(m_previous);
}

PendingWork::Claim PendingWork::claim()
{
    if (!current())
        return nullptr;
    return std::make_shared<Hold>(current());
}

} // namespace tessaly
