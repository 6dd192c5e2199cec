/*
 * Holds one program-wide optional set of standalone sessions; opening destroys the old set before
 * building the next, and ending twice does no harm.
 */
#include "support/TestSessions.h"

#include "foundation/StandaloneSessions.h"

#include <optional>

namespace tessaly::test {

namespace {

std::optional<StandaloneSessions>& testSessions()
{
    static std::optional<StandaloneSessions> sessions;
    return sessions;
}

} // namespace

void openTestSessions()
{
    auto& sessions = testSessions();
    sessions.reset();
    sessions.emplace();
}

void endTestSessions()
{
    testSessions().reset();
}

} // namespace tessaly::test
