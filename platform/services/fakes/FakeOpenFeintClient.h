/*
 * Stands in for the OpenFeint service in tests, with the test and the client sharing one Script. A
 * request adds a line to the script's call log and, where it has an answer, hands that to later(),
 * which either posts it to the main run loop or parks it under its kind until release(). Answers
 * capture the Script and not the client, so they still work once the client is gone. Most outcomes
 * are looked up when the answer runs, so a test can change the script between request and answer.
 */
#pragma once

#include "foundation/RunLoop.h"
#include "services/OpenFeintClient.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

// A scripted OpenFeint client: who logs in, the users, friends and pictures it knows, and the
// outcome of each invitation, all answered on the main run loop. A kind of answer named in `held`
// ("login", "friends", "definition", "picture") waits until the test releases it. Records every
// call.
class FakeOpenFeintClient final : public OpenFeintClient {
public:
    struct Script {
        std::optional<OpenFeintUser> player = OpenFeintUser { "42", "Lan Wu" }; // none: nobody logs in
        bool online = false;
        bool approved = true;
        bool answeredApproval = false;
        bool dashboardVisible = false;
        std::optional<std::string> lastUserId;
        // The player is not implied here: getUser("42") fails until "42" is added as well.
        std::map<std::string, OpenFeintUser> users; // unknown ids fail
        std::map<std::string, std::vector<OpenFeintUser>> friends; // absent: the fetch fails
        std::map<std::string, std::vector<std::uint8_t>> pictures; // absent: the load fails
        std::set<std::string> refusedPictures; // no request handle
        bool definitionLoads = true;
        // Taken from the front, one per sendInvite: with {false, true} the first invitation fails,
        // the second and later ones are sent.
        std::deque<bool> invitations; // outcome of each invitation; sent when none is queued
        // Holds the kind strings that are passed to later(), so "dashboard", "user" and "invite"
        // work too. It is consulted when a request is made: taking a kind out does not deliver
        // answers already parked, and release() does not take the kind out.
        std::set<std::string> held;
        std::map<std::string, std::vector<std::function<void()>>> heldCalls;
        std::vector<std::string> calls;
        std::vector<Start> starts;
        std::weak_ptr<OpenFeintDelegate> delegate;

        // Delivers the answers of a kind kept back, in the order they were asked.
        void release(const std::string& kind)
        {
            // Moved out before running, because an answer may lead the delegate to make another
            // request of the same kind, which would append to the vector being walked. Such a
            // request is parked for the next release. A kind with nothing parked does nothing.
            auto calls = std::move(heldCalls[kind]);
            heldCalls.erase(kind);
            for (auto& call : calls)
                call();
        }
        // The player logs out inside the dashboard.
        void logOutInDashboard()
        {
            // Cleared before the delegate is told, so isOnline() and currentUser() already show
            // the logout inside the callback. The delegate is called directly here, not through
            // later(); lastUserId is kept.
            online = false;
            if (auto d = delegate.lock())
                d->userLoggedOut(player ? player->userId : std::string());
        }
    };

    explicit FakeOpenFeintClient(std::shared_ptr<Script> script)
        : m_script(std::move(script))
    {
    }
    // The factory captures the script, so each client it makes shares the same state and call log.
    static Factory install(const std::shared_ptr<Script>& script)
    {
        return OpenFeintClient::installFactory([script] { return std::make_shared<FakeOpenFeintClient>(script); });
    }

    void initialize(const Start& start, std::weak_ptr<OpenFeintDelegate> delegate) override
    {
        m_script->starts.push_back(start);
        m_script->calls.push_back("initialize");
        m_script->delegate = delegate;
        // Without a player there is no answer at all, neither login nor failure, though the start
        // is recorded and the delegate kept.
        if (!m_script->player)
            return;
        // The state is set first so that the delegate sees itself online in userLoggedIn. The
        // player is read when the answer runs, so a test holding "login" must leave player set
        // until the release.
        later("login", [s = m_script] {
            s->online = true;
            s->lastUserId = s->player->userId;
            if (auto d = s->delegate.lock())
                d->userLoggedIn(*s->player);
        });
    }
    void shutdown() override
    {
        // Takes effect at once, unlike the login and dashboard changes. Answers already queued or
        // parked are not cancelled.
        m_script->calls.push_back("shutdown");
        m_script->online = false;
        m_script->dashboardVisible = false;
    }
    void forgetLoadingQueue() override { m_script->calls.push_back("forgetLoadingQueue"); }
    bool isOnline() const override { return m_script->online; }
    bool hasUserApprovedFeint() const override { return m_script->approved; }
    bool hasUserSetFeintAccess() const override { return m_script->answeredApproval; }
    std::optional<std::string> lastLoggedInUserId() const override { return m_script->lastUserId; }
    bool isDashboardVisible() const override { return m_script->dashboardVisible; }
    void launchDashboard() override
    {
        m_script->calls.push_back("launchDashboard");
        // Launching and dismissing share the kind "dashboard", so when held they are released in
        // the order they were asked.
        later("dashboard", [s = m_script] {
            s->dashboardVisible = true;
            if (auto d = s->delegate.lock())
                d->dashboardDidAppear();
        });
    }
    void dismissDashboard() override
    {
        m_script->calls.push_back("dismissDashboard");
        later("dashboard", [s = m_script] {
            s->dashboardVisible = false;
            if (auto d = s->delegate.lock())
                d->dashboardDidDisappear();
        });
    }
    std::optional<OpenFeintUser> currentUser() const override
    {
        // Having a player in the script is not enough: until the login answer has run, there is no
        // current user.
        return m_script->online ? m_script->player : std::nullopt;
    }
    void getUser(const std::string& userId) override
    {
        m_script->calls.push_back("getUser " + userId);
        later("user", [s = m_script, userId] {
            auto d = s->delegate.lock();
            auto it = s->users.find(userId);
            if (d && it != s->users.end())
                d->userLoaded(it->second);
            else if (d)
                d->userFailed();
        });
    }
    void getFriends(const std::string& userId) override
    {
        m_script->calls.push_back("getFriends " + userId);
        later("friends", [s = m_script, userId] {
            auto d = s->delegate.lock();
            auto it = s->friends.find(userId);
            if (d && it != s->friends.end())
                d->friendsLoaded(userId, it->second);
            else if (d)
                d->friendsFailed(userId);
        });
    }
    std::optional<std::uint64_t> getProfilePicture(const std::string& userId) override
    {
        m_script->calls.push_back("getProfilePicture " + userId);
        // A refusal is immediate: no handle and no later callback. An id merely absent from
        // pictures does get a handle, followed by pictureFailed.
        if (m_script->refusedPictures.count(userId))
            return std::nullopt;
        later("picture", [s = m_script, userId] {
            auto d = s->delegate.lock();
            auto it = s->pictures.find(userId);
            if (d && it != s->pictures.end())
                d->pictureLoaded(userId, it->second);
            else if (d)
                d->pictureFailed(userId);
        });
        // Incremented before use, so the first handle is 1. The counter belongs to the client, so
        // another client on the same script starts at 1 again.
        return ++m_handles;
    }
    void getPrimaryInviteDefinition() override
    {
        m_script->calls.push_back("getPrimaryInviteDefinition");
        later("definition", [s = m_script] {
            if (auto d = s->delegate.lock())
                s->definitionLoads ? d->inviteDefinitionLoaded("primary") : d->inviteDefinitionFailed();
        });
    }
    void sendInvite(const std::string& definitionId, const std::optional<std::string>& message,
        const std::vector<std::string>& userIds) override
    {
        std::string to;
        for (const auto& id : userIds)
            to += (to.empty() ? "" : ",") + id;
        // Users 7 and 9 with the message "hi" are logged as "sendInvite primary [hi] 7,9"; a
        // missing message shows as "-".
        m_script->calls.push_back("sendInvite " + definitionId + " [" + message.value_or("-") + "] " + to);
        bool sent = true;
        // The outcome is taken now and not when the answer runs, so outcomes match the order of
        // the calls even while "invite" is held.
        if (!m_script->invitations.empty()) {
            sent = m_script->invitations.front();
            m_script->invitations.pop_front();
        }
        later("invite", [s = m_script, sent] {
            if (auto d = s->delegate.lock())
                sent ? d->invitationSent() : d->invitationFailed();
        });
    }
    // Only recorded; the delegate gets no answer.
    void searchUsers(const std::string& name) override { m_script->calls.push_back("searchUsers " + name); }

private:
    // Every delayed answer passes through here. A parked call runs later on the stack of whoever
    // calls release(), the others from the main run loop.
    void later(const std::string& kind, std::function<void()> call)
    {
        if (m_script->held.count(kind))
            m_script->heldCalls[kind].push_back(std::move(call));
        else
            RunLoop::main().performAfterDelay(0, std::move(call));
    }

    std::shared_ptr<Script> m_script;
    std::uint64_t m_handles = 0;
};

} // namespace tessaly
