#pragma once

#include "foundation/Value.h"

namespace tessaly {

class Action;

// How a running action reports its end. The base does nothing and answers NO.
class IActionExecutor {
public:
    virtual ~IActionExecutor() = default;
    virtual void executionCompleted(Action& action, const Value& object) { }
    virtual bool executionFailed(Action& action, const Value& object) { return false; }
};

} // namespace tessaly
