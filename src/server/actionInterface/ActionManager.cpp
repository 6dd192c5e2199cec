#include "server/actionInterface/ActionManager.h"

#include "foundation/ConsoleLog.h"
#include "foundation/RunLoop.h"
#include "server/ErrorVO.h"
#include "server/Logger/TraceMasking.h"
#include "server/ServerSession.h"

#include <fmt/format.h>

namespace tessaly {

ActionManager::ActionManager()
{
    ConsoleLog::debug(fmt::format("self={}", fmt::ptr(this)));
}

std::shared_ptr<ActionManager> ActionManager::sharedInstance()
{
    return ServerSession::actionManager();
}

ServerSession& ActionManager::server() const
{
    return ServerSession::of(m_server);
}

void ActionManager::registerAction(std::string name, Registry<Action>::Factory factory)
{
    m_actions.add(std::move(name), std::move(factory));
}

void ActionManager::executeActionId(
    int actionId, std::string_view actionName, std::weak_ptr<ActionManagerDelegate> delegate, Value parameters)
{
    // Parameters can carry player identifiers: the console gets their shape only.
    ConsoleLog::debug(fmt::format("self={}, actionId={}, actionName={}, delegate={}, parameter={}", fmt::ptr(this),
        actionId, actionName, fmt::ptr(delegate.lock().get()), describeShape(parameters)));
    std::shared_ptr<Action> action = m_actions.create(actionName);
    if (!action) {
        failUnknown(actionId, actionName, std::move(delegate));
        return;
    }
    launch(std::move(action), actionId, std::move(delegate), std::move(parameters));
}

void ActionManager::start(std::shared_ptr<Action> action, int actionId, std::weak_ptr<ActionManagerDelegate> delegate,
    std::string_view className)
{
    ConsoleLog::debug(fmt::format("self={}, actionId={}, action={}, delegate={}, parameter={}", fmt::ptr(this),
        actionId, className, fmt::ptr(delegate.lock().get()), describeShape(action->actionParameter())));
    // A test's stand-in registered under the class's name runs in its place, handed the parameters
    // the typed arguments made, so a test swaps a typed action as it swaps one started by name.
    if (std::shared_ptr<Action> standIn = m_actions.create(className)) {
        Value parameters = action->actionParameter();
        launch(std::move(standIn), actionId, std::move(delegate), std::move(parameters));
        return;
    }
    launch(std::move(action), actionId, std::move(delegate), std::nullopt);
}

void ActionManager::launch(std::shared_ptr<Action> action, int actionId, std::weak_ptr<ActionManagerDelegate> delegate,
    std::optional<Value> byName)
{
    m_running[action.get()] = { action, PendingWork::claim() };
    action->setServer(m_server);
    if (byName)
        action->setAction(shared_from_this(), actionId, std::move(delegate), std::move(*byName));
    else
        action->attach(shared_from_this(), actionId, std::move(delegate));
    action->execute(); // `action` keeps it alive even when it ends inside execute()
}

void ActionManager::failUnknown(
    int actionId, std::string_view actionName, std::weak_ptr<ActionManagerDelegate> delegate)
{
    // A forgotten registration: said aloud, and the caller hears it as it hears a server's refusal,
    // on a later turn of the loop (after this call has returned, as a reply would come).
    ConsoleLog::error(fmt::format("no action is registered as {} (actionId={})", actionName, actionId));
    Value failure = Value::dictionary({ { "errorVO",
        Value::dictionary({ { "errCode", ErrorVO::kUnknownAction },
            { "errMsg", Value("no action is registered as " + std::string(actionName)) } }) } });
    RunLoop::main().performOnMain(
        [actionId, delegate = std::move(delegate), failure = std::move(failure), claim = PendingWork::claim()] {
            PendingWork::Scope scope(claim);
            if (auto caller = delegate.lock())
                caller->executionFailedWithActionId(actionId, failure);
        });
}

ActionManager::Running ActionManager::release(Action& action)
{
    auto it = m_running.find(&action);
    if (it == m_running.end())
        return {};
    Running kept = std::move(it->second);
    m_running.erase(it);
    return kept;
}

void ActionManager::executionCompleted(Action& action, const Value& object)
{
    ConsoleLog::debug(
        fmt::format("self={}, actionObject={}, object={}", fmt::ptr(this), fmt::ptr(&action), describeShape(object)));
    // Freed when this returns: the action touches nothing of itself after reporting its end.
    Running kept = release(action);
    PendingWork::Scope scope(kept.claim);
    if (auto delegate = action.delegate().lock())
        delegate->executionCompletedWithActionId(action.actionId(), object);
}

bool ActionManager::executionFailed(Action& action, const Value& object)
{
    ConsoleLog::debug(
        fmt::format("self={}, actionObject={}, object={}", fmt::ptr(this), fmt::ptr(&action), describeShape(object)));
    Running kept = release(action);
    PendingWork::Scope scope(kept.claim);
    bool handled = false;
    if (auto delegate = action.delegate().lock())
        handled = delegate->executionFailedWithActionId(action.actionId(), object);
    return handled;
}

} // namespace tessaly
