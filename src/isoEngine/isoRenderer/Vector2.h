#pragma once

namespace tessaly {

struct Vector2 {
    float x = 0;
    float y = 0;
};

} // namespace tessaly
