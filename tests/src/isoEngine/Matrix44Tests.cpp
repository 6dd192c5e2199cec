#include "isoEngine/isoRenderer/Matrix44.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

Matrix44 matrix(std::array<float, 16> m)
{
    Matrix44 r;
    r.m = m;
    return r;
}

void expectVector(const Vector4& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST(Matrix44, MultiplyAppliesTheFirstMatrixFirst)
{
    // a scales x by 2, b moves x by 3: applying a then b takes x = 1 to 5, not to 8.
    Matrix44 a;
    a.scale(2, 1, 1);
    Matrix44 b;
    b.translate(3, 0, 0);
    const Matrix44 ab = Matrix44::multiply(a, b);
    expectVector(ab * Vector4 { 1, 0, 0, 1 }, 5, 0, 0, 1);
    expectVector(Matrix44::multiply(b, a) * Vector4 { 1, 0, 0, 1 }, 8, 0, 0, 1);
    // The same as applying them one after the other, for a general pair.
    const Matrix44 p = matrix({ 1, 2, 3, 4, 0, 1, 5, 6, 7, 0, 1, 8, 0, 0, 0, 1 });
    const Matrix44 q = matrix({ 2, 0, 1, -1, 3, 1, 0, 2, 0, 4, 1, 0, 0, 0, 0, 1 });
    const Vector4 v { 1, -2, 0.5f, 1 };
    const Vector4 stepwise = q * (p * v);
    const Vector4 combined = Matrix44::multiply(p, q) * v;
    expectVector(combined, stepwise.x, stepwise.y, stepwise.z, stepwise.w);
}

TEST(Matrix44, RowMajorProductWithAVector)
{
    const Matrix44 m = matrix({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
    expectVector(m * Vector4 { 1, 0, 0, 0 }, 1, 5, 9, 13);
    expectVector(m * Vector4 { 1, 1, 1, 1 }, 10, 26, 42, 58);
}

TEST(Matrix44, OrthographicEntries)
{
    const Matrix44 o = Matrix44::orthographic(-512, 512, -384, 384, -100, 100);
    const std::array<float, 16> expected { 2.0f / 1024, 0, 0, 0, 0, 2.0f / 768, 0, 0, 0, 0, -2.0f / 200, 0, 0, 0, 0,
        1 };
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(o[i], expected[i]) << "element " << i;
    // Off-centre planes move the origin.
    const Matrix44 shifted = Matrix44::orthographic(0, 10, 0, 20, 1, 3);
    EXPECT_FLOAT_EQ(shifted[3], -1);
    EXPECT_FLOAT_EQ(shifted[7], -1);
    EXPECT_FLOAT_EQ(shifted[11], -2);
    // (left, bottom, -near) and (right, top, -far) are the corners of the clip cube.
    expectVector(shifted * Vector4 { 0, 0, -1, 1 }, -1, -1, -1, 1);
    expectVector(shifted * Vector4 { 10, 20, -3, 1 }, 1, 1, 1, 1);
}

TEST(Matrix44, TranslateGoesThroughTheLinearPart)
{
    // Scaled by 2, then translated by (10, 5, 1): the offset is moved by 2 x offset.
    Matrix44 camera;
    camera.scale(2, 2, 2);
    camera.translate(10, 5, 1);
    EXPECT_FLOAT_EQ(camera[3], 20);
    EXPECT_FLOAT_EQ(camera[7], 10);
    EXPECT_FLOAT_EQ(camera[11], 2);
    expectVector(camera * Vector4 { 1, 1, 1, 1 }, 22, 12, 4, 1);
}

TEST(Vector4, DivideByWAndAddLeaveWOne)
{
    expectVector(Vector4 { 2, 4, 6, 2 }.dividedByW(), 1, 2, 3, 1);
    expectVector(Vector4 { 1, 2, 3, 5 }.add(Vector4 { 1, 1, 1, 7 }), 2, 3, 4, 1);
}

} // namespace
} // namespace tessaly
