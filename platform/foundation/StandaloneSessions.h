#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

// The sessions a program that runs no game opens for itself: a tool, and the test runner around
// each test of one class. Each floor linked into the program says, as its library loads, how to
// open its standalone session; an object of this class opens one of each, the lower ranks
// outermost, and ends them innermost first as it goes. Nothing opens them for a game: there, an
// ask that finds no session of the game is an error.
class StandaloneSessions {
public:
    // The floors' places, outermost first: a session's objects may reach the floors outside it
    // on their way out.
    enum Rank { kServer, kShell, kStore, kGarden, kSocial };
    using Open = std::function<std::shared_ptr<void>()>;

    // Called once per floor, from its library's static initialisation; answers true.
    static bool offer(Rank rank, Open open);

    StandaloneSessions();
    ~StandaloneSessions();
    StandaloneSessions(const StandaloneSessions&) = delete;
    StandaloneSessions& operator=(const StandaloneSessions&) = delete;

private:
    std::vector<std::shared_ptr<void>> m_open;
};

// Opens a floor's standalone session as a StandaloneSessions::Open.
template <class Floor> std::shared_ptr<void> openStandalone()
{
    return std::shared_ptr<Floor>(Floor::standalone());
}

} // namespace tessaly
