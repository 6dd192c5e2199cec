/*
 * Composes row-major 4x4 matrices and applies them to column vectors; View builds its model-view
 * with multiply and takes points through that and the projection with operator*.
 */
#include "isoEngine/isoRenderer/Matrix44.h"

namespace tessaly {

// Takes row i of b with column j of a, so the result times v equals b * (a * v).
Matrix44 Matrix44::multiply(const Matrix44& a, const Matrix44& b)
{
    Matrix44 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += b.m[4 * i + k] * a.m[4 * k + j];
            r.m[4 * i + j] = sum;
        }
    }
    return r;
}

// Each pair of bounds must differ, as the difference is a divisor. With left 0 and right 100, x =
// 25 gives 0.02 * 25 - 1 = -0.5.
Matrix44 Matrix44::orthographic(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix44 r;
    r.m.fill(0);
    r.m[0] = 2 / (right - left);
    r.m[3] = -(left + right) / (right - left);
    r.m[5] = 2 / (top - bottom);
    r.m[7] = -(bottom + top) / (top - bottom);
    r.m[10] = -2 / (zFar - zNear);
    r.m[11] = -(zNear + zFar) / (zFar - zNear);
    r.m[15] = 1;
    return r;
}

Vector4 Matrix44::operator*(const Vector4& v) const
{
    const float in[4] = { v.x, v.y, v.z, v.w };
    float out[4];
    for (int r = 0; r < 4; ++r)
        out[r] = m[4 * r] * in[0] + m[4 * r + 1] * in[1] + m[4 * r + 2] * in[2] + m[4 * r + 3] * in[3];
    return { out[0], out[1], out[2], out[3] };
}

// After scale(2, 2, 2) on the identity, translate(3, 0, 0) moves points by 6, not 3.
void Matrix44::translate(float x, float y, float z)
{
    for (int r = 0; r < 4; ++r)
        m[4 * r + 3] += x * m[4 * r] + y * m[4 * r + 1] + z * m[4 * r + 2];
}

void Matrix44::scale(float x, float y, float z)
{
    m[0] *= x;
    m[5] *= y;
    m[10] *= z;
}

} // namespace tessaly
