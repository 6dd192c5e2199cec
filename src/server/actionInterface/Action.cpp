/*
 * Carries an action from attachment to its one reported end: attach() records whom to tell and may
 * start a repeating timer, then success() or fail() stops that timer and passes the result to the
 * executor.
 */
#include "server/actionInterface/Action.h"

#include "server/ServerSession.h"

namespace tessaly {

Action::Action() = default;

ServerSession& Action::server() const
{
    return ServerSession::of(m_server);
}

Action::~Action()
{
    stopTimer();
}

Action& Action::setAction(const std::shared_ptr<IActionExecutor>& executor, int actionId,
    std::weak_ptr<ActionManagerDelegate> delegate, Value parameters)
{
    m_actionParameter = std::move(parameters);
    return attach(executor, actionId, std::move(delegate));
}

Action& Action::attach(
    const std::shared_ptr<IActionExecutor>& executor, int actionId, std::weak_ptr<ActionManagerDelegate> delegate)
{
    m_actionExecutor = executor;
    m_actionId = actionId;
    m_delegate = std::move(delegate);
    // Read only here, so a subclass must set the frequency before attaching. The timer holds the
    // action weakly and so never keeps it alive.
    if (m_updateFrequency > 0) {
        std::weak_ptr<Action> weakSelf = weak_from_this();
        m_timer = RunLoop::main().scheduleTimer(m_updateFrequency, true, [weakSelf](Timer& timer) {
            if (auto self = weakSelf.lock())
                self->update(timer);
        });
    }
    return *this;
}

void Action::stopTimer()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void Action::success(const Value& result)
{
    if (m_ended)
        return;
    // Set before the executor is told, so a second report made from inside the delegate is
    // ignored.
    m_ended = true;
    stopTimer();
    if (auto executor = m_actionExecutor.lock())
        executor->executionCompleted(*this, result);
}

bool Action::fail(const Value& failure)
{
    if (m_ended)
        return false;
    m_ended = true;
    stopTimer();
    // The executor may drop the last reference during this call, so no member is touched after it.
    if (auto executor = m_actionExecutor.lock())
        return executor->executionFailed(*this, failure);
    return false;
}

} // namespace tessaly
