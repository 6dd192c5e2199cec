#include "foundation/FloorSession.h"

#include "foundation/BuildInfo.h"
#include "foundation/ConsoleLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessaly {

namespace {

// Asked from background jobs too (a start-up load asking its store).
std::atomic<long> standaloneSessionsOpened { 0 };
std::atomic<long> asksAnsweredWithoutGame { 0 };
std::atomic<const char*> lastAskWithoutGame { nullptr };

} // namespace

NoGameCounts noGameCounts()
{
    return { standaloneSessionsOpened.load(), asksAnsweredWithoutGame.load(), lastAskWithoutGame.load() };
}

void countStandaloneSession()
{
    ++standaloneSessionsOpened;
}

void countAskWithoutGame(const char* asked)
{
    ++asksAnsweredWithoutGame;
    lastAskWithoutGame = asked;
    if (std::getenv("TESSALY_TRACE_NO_GAME"))
        std::fprintf(stderr, "NO-GAME-ASK %s\n", asked);
}

void reportNoOpenSession(const char* asked)
{
    ConsoleLog::error(std::string("no game is open: ") + asked + " answers nothing");
    // A developer build stops where an object forgot the session that made it.
    if (isDeveloperBuild())
        std::abort();
}

} // namespace tessaly
