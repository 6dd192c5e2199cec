#pragma once

#include "foundation/Value.h"

#include <memory>

namespace tessaly {

class MovieClip;

// Carries a clip inside a Value (an action's result dictionary), as the typed object "MovieClip".
class MovieClipHandle : public Record {
public:
    static constexpr const char* kClassName = "MovieClip";

    explicit MovieClipHandle(std::shared_ptr<MovieClip> clip)
        : clip(std::move(clip))
    {
    }
    static Value wrap(std::shared_ptr<MovieClip> clip)
    {
        return Value::object(kClassName, Dictionary(), std::make_shared<MovieClipHandle>(std::move(clip)));
    }
    // The clip a value carries; none for anything else.
    static std::shared_ptr<MovieClip> unwrap(const Value& value)
    {
        auto handle = value.recordAs<MovieClipHandle>();
        return handle ? handle->clip : nullptr;
    }

    std::shared_ptr<MovieClip> clip;
};

} // namespace tessaly
