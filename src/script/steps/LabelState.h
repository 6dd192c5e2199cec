#pragma once

#include "foundation/Value.h"
#include "ui/Label.h"

#include <memory>

namespace tessaly {

// A label's text for a state report: null when the screen has no such label.
inline Value labelState(const std::shared_ptr<Label>& label)
{
    return label ? Value(label->text()) : Value();
}

} // namespace tessaly
