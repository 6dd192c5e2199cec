#pragma once

#include "foundation/SessionChain.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace tessaly {

// Logs that `asked` found no open session and, in a developer build, stops the program there.
void reportNoOpenSession(const char* asked);

// How often, in this process, a floor's standalone session was opened and an ask found no open
// session holding what it asked for. A running game answers every ask from its own sessions: a
// test of the whole game expects both to stay as they were.
struct NoGameCounts {
    long standaloneSessions = 0;
    long asksWithoutGame = 0;
    // What the last such ask was (the floor's function), for the test that finds one.
    const char* lastAsked = nullptr;
};
NoGameCounts noGameCounts();
void countStandaloneSession();
void countAskWithoutGame(const char* asked);

// The shape every floor session shares: it joins its kind's open sessions as the floor's
// constructor ends and leaves them as its destructor ends, and its objects are found from the
// innermost open session holding them. A session made for a game answers open(); one made with
// only some parts (a test of one class) answers only for those. With none open, an ask is logged
// as an error and answers nothing; a developer build stops there, where an object forgot the
// session that made it.
//
// A program that runs no game (a tool, a test of one class) opens a standalone session of each
// floor it uses (StandaloneSessions): a floor that offers one befriends FloorSession and keeps a
// private default constructor making the parts a standalone session holds.
template <class Session> class FloorSession {
public:
    FloorSession(const FloorSession&) = delete;
    FloorSession& operator=(const FloorSession&) = delete;

    // The innermost open session made for a game; with none, nothing (logged).
    static Session* open()
    {
        return holding([](const Session& session) { return static_cast<const FloorSession&>(session).m_forGame; });
    }

    // A session of this floor for a program that runs no game: it holds each part a standalone
    // session of the floor holds, made on first ask, and answers as a game's does until it ends.
    static std::unique_ptr<Session> standalone()
    {
        countStandaloneSession();
        std::unique_ptr<Session> session(new Session);
        static_cast<FloorSession&>(*session).join();
        return session;
    }

    // What an accessor the game names forwards to: ask(session) of the open game's session; with
    // none open, an empty answer (logged).
    template <class Ask> static auto answer(Ask&& ask) -> std::decay_t<std::invoke_result_t<Ask&, Session&>>
    {
        if (Session* session = open())
            return ask(*session);
        return {};
    }

protected:
    enum class Joins {
        // Answers current() and every part it holds.
        AsTheGame,
        // Answers only for the parts it holds; current() passes it over.
        WithItsPartsOnly,
    };

    FloorSession() = default;
    ~FloorSession() = default;

    // The floor joins last in its constructor, once what it makes is made, and leaves last in its
    // destructor, once what it holds is let go (the outer session answers their way out).
    void join(Joins joins = Joins::AsTheGame)
    {
        m_forGame = joins == Joins::AsTheGame;
        m_chain.join(static_cast<Session*>(this));
    }
    void leave() { m_chain.leave(); }

    // The innermost open session for which holds(session) is true; with none, nothing (logged).
    template <class Holds> static Session* holding(Holds&& holds)
    {
        if (Session* session = SessionChain<Session>::find(std::forward<Holds>(holds)))
            return session;
        countAskWithoutGame(__PRETTY_FUNCTION__);
        reportNoOpenSession(__PRETTY_FUNCTION__);
        return nullptr;
    }

    // The slot's object, made when first asked for.
    template <class T, class Make> static std::shared_ptr<T>& madeOnFirstAsk(std::shared_ptr<T>& slot, Make&& make)
    {
        if (!slot)
            slot = make();
        return slot;
    }

    // The part is emptied before its object goes, so whatever the object does on its way out
    // already finds the slot empty; then(object) runs on a part that held one.
    template <class Part> static void letGo(Part& part)
    {
        Part leaving = std::move(part);
        part = Part();
    }
    template <class T, class Then> static void letGo(std::shared_ptr<T>& part, Then&& then)
    {
        std::shared_ptr<T> leaving = std::move(part);
        part.reset();
        if (leaving)
            then(*leaving);
    }

private:
    bool m_forGame = false;
    // The sessions of this kind made before this one, answering again as it ends.
    SessionChain<Session> m_chain;
};

} // namespace tessaly
