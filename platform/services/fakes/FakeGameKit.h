/*
 * Plays Game Center from a script that the test and the fakes share. The load and authentication
 * calls note themselves in the script's call list and post their handler to the main run loop,
 * while the plain queries answer at once from the script's current fields. Posted work reads the
 * script when it runs, so a change made after the call but before that turn still counts.
 * Authentication must have succeeded, or the test must have set the flag, before a local player is
 * reported.
 */
#pragma once

#include "foundation/RunLoop.h"
#include "services/GameKit.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

// A scripted Game Center: the local player, the friends and players it knows and their photos,
// what fails, and what the platform offers; every handler runs on the main run loop. A friend
// request stays shown until the test finishes it. Records every call.
class FakeGameKit final : public GameKit {
public:
    struct Script {
        GameKitPlayer me { "G:1", "Lan" };
        bool authenticated = false;
        Error authError, friendsError, playersError;
        std::vector<std::string> friendIDs;
        std::map<std::string, GameKitPlayer> players;
        std::map<std::string, std::vector<std::uint8_t>> photos; // absent: the load fails
        bool photosOffered = true;
        bool composer = true;
        int hostViews = 0;
        bool hostTakesTouches = false;
        std::vector<FriendRequest> requests;
        std::function<void()> finishShown;
        int dismissals = 0;
        std::vector<std::string> calls;
        std::function<void(const Error&)> authHandler;

        // The platform authenticates the player again and calls the handler it kept.
        void authenticateAgain()
        {
            // Posts a bare pointer to this script, so the script must live until that turn. The
            // handler and error are read then, and the authenticated flag stays as the test left
            // it.
            if (authHandler)
                RunLoop::main().performAfterDelay(0, [this] { authHandler(authError); });
        }
        // The player closes the composer shown.
        void finishRequest()
        {
            // The callback is taken out before it runs, so a second call does nothing and a
            // callback that presents another request does not have its new one wiped.
            if (auto finish = std::exchange(finishShown, nullptr))
                finish();
        }
    };

    explicit FakeGameKit(std::shared_ptr<Script> script)
        : m_script(std::move(script))
    {
    }
    // Clients made by this factory share the one script, so recorded calls and login state carry
    // over from one client to the next.
    static Factory install(const std::shared_ptr<Script>& script)
    {
        return GameKit::installFactory([script] { return std::make_shared<FakeGameKit>(script); });
    }

    void authenticate(std::function<void(const Error&)> handler) override
    {
        m_script->calls.push_back("authenticate");
        // Kept after the first answer so that authenticateAgain can call the same handler again.
        m_script->authHandler = handler;
        RunLoop::main().performAfterDelay(0, [s = m_script, handler] {
            // The flag turns true only in the posted turn, just before the handler hears of it; an
            // authError leaves the flag as it was.
            if (!s->authError)
                s->authenticated = true;
            handler(s->authError);
        });
    }
    bool isAuthenticated() const override { return m_script->authenticated; }
    std::optional<GameKitPlayer> localPlayer() const override
    {
        return m_script->authenticated ? std::optional(m_script->me) : std::nullopt;
    }
    std::vector<std::string> friends() const override { return m_script->friendIDs; }
    void loadFriends(std::function<void(const std::vector<std::string>&, const Error&)> handler) override
    {
        m_script->calls.push_back("loadFriends");
        // The friend IDs are passed even when friendsError is set, so a handler can receive both.
        RunLoop::main().performAfterDelay(0, [s = m_script, handler] { handler(s->friendIDs, s->friendsError); });
    }
    void loadPlayers(const std::vector<std::string>& ids,
        std::function<void(const std::vector<GameKitPlayer>&, const Error&)> handler) override
    {
        std::string list;
        for (const auto& id : ids)
            list += " " + id;
        // The IDs are joined into the recorded call, so asking for G:2 and G:9 is noted as
        // "loadPlayers G:2 G:9".
        m_script->calls.push_back("loadPlayers" + list);
        RunLoop::main().performAfterDelay(0, [s = m_script, ids, handler] {
            std::vector<GameKitPlayer> found;
            for (const auto& id : ids)
                if (auto it = s->players.find(id); it != s->players.end())
                    found.push_back(it->second);
            Error error = s->playersError;
            // Unknown IDs are left out silently while at least one is known: with only G:2 in the
            // script, asking for G:2 and G:9 gives one player and no error. If none is found, or
            // the list was empty, the error is filled in unless playersError already gives one.
            if (!error && found.empty())
                error = "no such player";
            handler(found, error);
        });
    }
    bool canLoadPhotos() const override { return m_script->photosOffered; }
    void loadPhoto(const std::string& playerID,
        std::function<void(const std::vector<std::uint8_t>&, const Error&)> handler) override
    {
        // photosOffered is not consulted here; the outcome depends only on whether the script has
        // an entry for the player, and an empty entry still counts as a loaded photo.
        m_script->calls.push_back("loadPhoto " + playerID);
        RunLoop::main().performAfterDelay(0, [s = m_script, playerID, handler] {
            auto it = s->photos.find(playerID);
            if (it == s->photos.end())
                handler({}, std::string("no photo"));
            else
                handler(it->second, std::nullopt);
        });
    }
    bool hasFriendRequestComposer() const override { return m_script->composer; }
    void installHostView() override { ++m_script->hostViews; }
    void setHostViewTakesTouches(bool takes) override { m_script->hostTakesTouches = takes; }
    void presentFriendRequest(const FriendRequest& request, std::function<void()> finished) override
    {
        m_script->requests.push_back(request);
        // Only the latest callback is kept, so presenting again before the first request is
        // finished replaces the earlier one.
        m_script->finishShown = std::move(finished);
    }
    // Only counts the dismissal; the kept callback stays until finishRequest runs it.
    void dismissFriendRequest() override { ++m_script->dismissals; }

private:
    std::shared_ptr<Script> m_script;
};

} // namespace tessaly
