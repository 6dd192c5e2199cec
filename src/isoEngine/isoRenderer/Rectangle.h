/*
 * Position and size in floats; View's viewport is one.
 */
#pragma once

namespace tessaly {

struct Rectangle {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

} // namespace tessaly
