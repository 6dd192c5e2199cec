#pragma once

#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/actionInterface/IActionExecutor.h"

#include <memory>

namespace tessaly {

class ServerSession;

// A short-lived command object: made by its caller with typed arguments (a nested `Args`, turned
// into the parameters it sends in its constructor) or created by name through the ActionManager,
// given an id, a delegate and parameters, run at once, and released by its executor when it reports its end
// through success() or fail(), exactly once. The delegate is held weakly: a delegate that is
// gone by then is not called.
class Action : public std::enable_shared_from_this<Action> {
public:
    Action();
    virtual ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // What a caller hands an action that needs nothing from it; an action that sends what its
    // caller chose declares its own Args and a constructor taking it.
    struct NoArgs { };
    using Args = NoArgs;

    Action& setAction(const std::shared_ptr<IActionExecutor>& executor, int actionId,
        std::weak_ptr<ActionManagerDelegate> delegate, Value parameters);
    // An action made by its caller with typed arguments already holds its parameters: only the
    // executor, the caller's id and delegate are handed to it.
    Action& attach(
        const std::shared_ptr<IActionExecutor>& executor, int actionId, std::weak_ptr<ActionManagerDelegate> delegate);

    // The action's work; subclasses override.
    virtual void execute() { }
    // Periodic work when m_updateFrequency is above 0.
    virtual void update(Timer& timer) { }

    void success(const Value& result);
    // Answers the delegate's verdict: YES when the failure was handled.
    bool fail(const Value& failure);

    int actionId() const { return m_actionId; }
    void setActionId(int actionId) { m_actionId = actionId; }
    const std::weak_ptr<ActionManagerDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ActionManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    const Value& actionParameter() const { return m_actionParameter; }
    std::shared_ptr<IActionExecutor> actionExecutor() const { return m_actionExecutor.lock(); }
    bool hasEnded() const { return m_ended; }
    // The game's server session, handed by the executor that made the action: its models, player,
    // executor, network and services. An action made outside one reaches the innermost open session.
    ServerSession& server() const;
    void setServer(std::weak_ptr<ServerSession> server) { m_server = std::move(server); }

protected:
    Value m_actionParameter;
    // Not owned: the executor owns the running action, and a strong link back would make a cycle.
    std::weak_ptr<IActionExecutor> m_actionExecutor;
    TimerRef m_timer;
    float m_updateFrequency = 0;

private:
    void stopTimer();

    int m_actionId = 0;
    std::weak_ptr<ActionManagerDelegate> m_delegate;
    std::weak_ptr<ServerSession> m_server;
    bool m_ended = false;
};

} // namespace tessaly
