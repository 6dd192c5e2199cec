#pragma once

#include "support/ConsoleCapture.h"

#include "foundation/ConsoleLog.h"
#include "gl/Gl.h"
#include "isoEngine/isoRenderer/BillboardRenderable.h"
#include "isoEngine/isoRenderer/Matrix44.h"
#include "isoEngine/isoRenderer/Renderable.h"
#include "isoEngine/isoRenderer/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::test {

using iso::View;

// The changed list is one for the whole process: every render test starts and ends with it empty.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { Renderable::takeChangedList(); }
    void TearDown() override { Renderable::takeChangedList(); }
};

// A camera under which a quad's top-left vertex is its world (x, y) and its sort depth its world z:
// identity model and camera, an orthographic projection centred on the viewport.
inline void setFlatCamera(View& view, float zoom = 1)
{
    const Rectangle& vp = view.viewport();
    Matrix44 camera;
    camera.scale(zoom, zoom, zoom);
    view.setModelMatrix(Matrix44::identity());
    view.setViewMatrix(camera);
    view.setProjectionMatrix(
        Matrix44::orthographic(-vp.w / 2, vp.w / 2, -vp.h / 2, vp.h / 2, view.getNear(), view.getFar()));
}

// A 16 x 16 RGBA texture of `pixels`, sampled nearest and clamped at its edges, left bound.
inline GLuint uploadNearestTexture16(Gl& gl, const std::vector<std::uint8_t>& pixels)
{
    GLuint texture = 0;
    gl.genTextures(1, &texture);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.rememberOpaqueCore(texture, pixels.data(), 16, 16, 4);
    return texture;
}

// The garden's camera: the isometric basis, zoom then the camera offset, and an orthographic
// projection of the whole viewport (bottom -H/2, top H/2).
inline void setIsoCamera(View& view, float zoom = 1, float offsetX = 0, float offsetY = 0, float offsetZ = 0)
{
    Matrix44 basis;
    basis.m = { 49, 0, -49, -48, 24, 1, 24, 0, 1, 0, 1, 0, 0, 0, 0, 1 };
    Matrix44 camera;
    camera.scale(zoom, zoom, zoom);
    camera.translate(offsetX, offsetY, offsetZ);
    const float halfW = float(int(view.viewport().w) / 2);
    const float halfH = float(int(view.viewport().h) / 2);
    view.setModelMatrix(basis);
    view.setViewMatrix(camera);
    view.setProjectionMatrix(Matrix44::orthographic(-halfW, halfW, -halfH, halfH, view.getNear(), view.getFar()));
}

// A billboard that counts its projections.
class CountingQuad : public BillboardRenderable {
public:
    using BillboardRenderable::BillboardRenderable;
    bool updateVertices(const Matrix44& modelView, const Matrix44& projection, View& view, float zNear, float zFar,
        bool force, int vertexSlot, int texcoordSlot) override
    {
        ++projections;
        return BillboardRenderable::updateVertices(
            modelView, projection, view, zNear, zFar, force, vertexSlot, texcoordSlot);
    }
    void onVisibilityChanged(bool nowVisible, bool wasVisible) override
    {
        visibilityChanges.push_back({ nowVisible, wasVisible });
    }
    int projections = 0;
    std::vector<std::pair<bool, bool>> visibilityChanges;
};

} // namespace tessaly::test
