#pragma once

#include "foundation/Value.h"

#include <initializer_list>

namespace tessaly::content {

// The two shapes the demo replies are made of: a typed record and a keyed (anonymous) object.
using Members = std::initializer_list<Dictionary::Entry>;

inline Value record(const char* className, Members members)
{
    return Value::object(className, Dictionary(members));
}

inline Value keyed(Members members)
{
    return Value(Dictionary(members));
}

} // namespace tessaly::content
