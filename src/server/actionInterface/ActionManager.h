#pragma once

#include "foundation/PendingWork.h"
#include "foundation/Registry.h"
#include "foundation/Value.h"
#include "server/actionInterface/Action.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/actionInterface/IActionExecutor.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tessaly {

class ServerSession;

// The one executor of actions: makes an action of a class its caller names with the caller's typed
// arguments (or, for a name read from data, by its registered name), starts it at once, and
// forwards its end to the caller's delegate with the caller's action id. The manager's
// reference is the only one a running action has; it is dropped as soon as the action ends.
// An action started by a tap claims that tap's control (PendingWork) until its delegate has
// heard the end; what the delegate starts then holds the same control.
class ActionManager : public IActionExecutor, public std::enable_shared_from_this<ActionManager> {
public:
    ActionManager();

    // The executor of the innermost server session that holds one, made on first ask.
    static std::shared_ptr<ActionManager> sharedInstance();

    // The game's server session this executor belongs to; each action it makes is handed it. One
    // that belongs to none (a test's own executor) hands the innermost open session.
    void setServer(std::weak_ptr<ServerSession> server) { m_server = std::move(server); }
    const std::weak_ptr<ServerSession>& serverHandle() const { return m_server; }
    ServerSession& server() const;

    // Actions are created by name only from what was registered here.
    void registerAction(std::string name, Registry<Action>::Factory factory);
    template <class T> void registerAction(std::string name) { m_actions.template add<T>(std::move(name)); }
    bool isRegistered(std::string_view name) const { return m_actions.contains(name); }
    std::vector<std::string> registeredNames() const { return m_actions.names(); }

    // A name that names no registered action runs nothing: it is logged as an error, and the
    // delegate hears a failure (an "errorVO" of code ErrorVO::kUnknownAction) on the loop's next
    // turn, never inside this call.
    void executeActionId(
        int actionId, std::string_view actionName, std::weak_ptr<ActionManagerDelegate> delegate, Value parameters);

    // Starts an action with its typed arguments: `actions->execute<FooAction>(id, delegate, { .x = ... })`,
    // or `execute<FooAction>(id, delegate)` for one that takes none. It claims the tap's work, counts
    // among the running and reports to the delegate as one started by name does. The game registers
    // no name for it; a class registered under its name (a test's stand-in) runs instead.
    template <class T>
    void execute(int actionId, std::weak_ptr<ActionManagerDelegate> delegate, typename T::Args args = {})
    {
        if constexpr (std::is_same_v<typename T::Args, Action::NoArgs>)
            start(std::make_shared<T>(), actionId, std::move(delegate), T::kClassName);
        else
            start(std::make_shared<T>(std::move(args)), actionId, std::move(delegate), T::kClassName);
    }

    void executionCompleted(Action& action, const Value& object) override;
    bool executionFailed(Action& action, const Value& object) override;

    // Actions started and not yet ended.
    std::size_t runningCount() const { return m_running.size(); }

private:
    struct Running {
        std::shared_ptr<Action> action;
        PendingWork::Claim claim;
    };
    Running release(Action& action);
    void start(std::shared_ptr<Action> action, int actionId, std::weak_ptr<ActionManagerDelegate> delegate,
        std::string_view className);
    // The parameters of an action made by name; one made with typed arguments holds its own.
    void launch(std::shared_ptr<Action> action, int actionId, std::weak_ptr<ActionManagerDelegate> delegate,
        std::optional<Value> byName);
    void failUnknown(int actionId, std::string_view actionName, std::weak_ptr<ActionManagerDelegate> delegate);

    Registry<Action> m_actions;
    std::weak_ptr<ServerSession> m_server;
    std::map<const Action*, Running> m_running;
};

} // namespace tessaly
