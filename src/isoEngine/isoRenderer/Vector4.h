/*
 * Four floats; w defaults to 1, so a bare x, y, z is a point that translations move.
 */
#pragma once

namespace tessaly {

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    // Both leave w = 1.
    Vector4 dividedByW() const { return { x / w, y / w, z / w, 1 }; }
    Vector4 add(const Vector4& o) const { return { x + o.x, y + o.y, z + o.z, 1 }; }
};

} // namespace tessaly
