/*
 * Keeps the openers sorted by rank, opens one session from each on construction, and releases them
 * in reverse on destruction.
 */
#include "foundation/StandaloneSessions.h"

#include <algorithm>
#include <utility>

namespace tessaly {

namespace {

struct Offered {
    StandaloneSessions::Rank rank;
    StandaloneSessions::Open open;
};

// Filled during static initialisation, read afterwards: no lock.
std::vector<Offered>& offered()
{
    // A function-local static exists by the first offer(), whichever library is initialised first.
    static std::vector<Offered> floors;
    return floors;
}

} // namespace

bool StandaloneSessions::offer(Rank rank, Open open)
{
    auto& floors = offered();
    const auto at = std::upper_bound(
        floors.begin(), floors.end(), rank, [](Rank r, const Offered& floor) { return r < floor.rank; });
    floors.insert(at, Offered { rank, std::move(open) });
    return true;
}

StandaloneSessions::StandaloneSessions()
{
    for (const Offered& floor : offered())
        m_open.push_back(floor.open());
}

StandaloneSessions::~StandaloneSessions()
{
    // Popped explicitly because a vector does not promise the order in which it destroys its
    // elements.
    while (!m_open.empty())
        m_open.pop_back();
}

} // namespace tessaly
