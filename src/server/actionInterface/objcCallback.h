#pragma once

#include "foundation/Value.h"

#include <functional>
#include <memory>

namespace tessaly {

class Action;

// A target/selector pair through which the gateway calls an action back with a server reply.
// The target is held weakly: an action that is gone is not called. The selector answers whether
// a failure was handled (success selectors answer anything; the answer is ignored).
struct objcCallback {
    std::weak_ptr<Action> target;
    std::function<bool(Action& target, const Value& reply)> selector;
    Value someContextualSensitiveThing;
    // The gateway's hold on the calling action's delegate, from sending until the reply has
    // been handled (the data manager sets and drops it).
    std::shared_ptr<void> delegateHold;

    bool isSet() const { return static_cast<bool>(selector); }

    // Sends the selector to the target when both exist; answers the selector's answer, or NO.
    bool invoke(const Value& reply) const;

    template <class T> static objcCallback make(const std::shared_ptr<T>& target, bool (T::*method)(const Value&))
    {
        objcCallback callback;
        callback.target = target;
        callback.selector
            = [method](Action& action, const Value& reply) { return (static_cast<T&>(action).*method)(reply); };
        return callback;
    }

    template <class T> static objcCallback make(const std::shared_ptr<T>& target, void (T::*method)(const Value&))
    {
        objcCallback callback;
        callback.target = target;
        callback.selector = [method](Action& action, const Value& reply) {
            (static_cast<T&>(action).*method)(reply);
            return false;
        };
        return callback;
    }
};

} // namespace tessaly
