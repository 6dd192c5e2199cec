/*
 * Delivers a reply to its action; with no selector or an expired target, nothing runs and the
 * answer is false.
 */
#include "server/actionInterface/objcCallback.h"

#include "server/actionInterface/Action.h"

namespace tessaly {

bool objcCallback::invoke(const Value& reply) const
{
    if (!selector)
        return false;
    std::shared_ptr<Action> action = target.lock(); // alive until the selector returns
    if (!action)
        return false;
    return selector(*action, reply);
}

} // namespace tessaly
