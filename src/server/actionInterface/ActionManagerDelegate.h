#pragma once

#include "foundation/Value.h"

namespace tessaly {

// The caller's side of an action: told the action id it chose and the result. Both operations
// have defaults, so a delegate implements only what it needs: completion does nothing, and an
// unimplemented failure answers NO (not handled), which lets the data manager act on the error.
class ActionManagerDelegate {
public:
    virtual ~ActionManagerDelegate() = default;
    // YES when the delegate handled the failure itself.
    virtual bool executionFailedWithActionId(int actionId, const Value& object) { return false; }
    virtual void executionCompletedWithActionId(int actionId, const Value& object) { }
};

} // namespace tessaly
