#pragma once

#include "isoEngine/isoRenderer/Vector4.h"

#include <array>

namespace tessaly {

// 16 floats in row-major order: the element of row r and column c is m[4r + c].
struct Matrix44 {
    std::array<float, 16> m { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

    static Matrix44 identity() { return {}; }
    // The matrix that applies a first and then b (b x a).
    static Matrix44 multiply(const Matrix44& a, const Matrix44& b);
    // The glOrtho matrix: (left, bottom) maps to (-1, -1), (right, top) to (1, 1), and z from -near
    // to -far onto -1 .. 1. Screen y therefore follows the top argument: with bottom < top larger y
    // lands further down the viewport (see View's projection).
    static Matrix44 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

    Vector4 operator*(const Vector4& v) const;
    // Appends a translation: the offset passes through the matrix's current linear part.
    void translate(float x, float y, float z);
    // Multiplies the diagonal's first three elements.
    void scale(float x, float y, float z);

    float operator[](int i) const { return m[i]; }
    bool operator==(const Matrix44&) const = default;
};

} // namespace tessaly
