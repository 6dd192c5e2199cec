#include "RenderTestSupport.h"

#include "gl/RecordingGl.h"

#include "isoEngine/isoRenderer/Renderer.h"
#include <cstring>
#include <set>

namespace tessaly {

using iso::View;
namespace {

using test::RenderTest;

class RendererCalls : public RenderTest {
protected:
    // The layer's part: storage for the renderbuffer the renderer bound.
    void giveStorage(int w, int h) { gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, w, h); }

    RecordingGl gl;
};

TEST_F(RendererCalls, CreatesAndBindsItsFramebufferAndRenderbuffer)
{
    Renderer renderer(gl);
    EXPECT_EQ(gl.callNames(),
        (std::vector<std::string> { "genFramebuffers", "bindFramebuffer", "genRenderbuffers", "bindRenderbuffer" }));
    EXPECT_NE(renderer.framebuffer(), 0u);
    EXPECT_NE(renderer.colorRenderbuffer(), 0u);
}

TEST_F(RendererCalls, InitializeSetsTheFixedStateAndReadsTheBackingSize)
{
    Renderer renderer(gl);
    giveStorage(1024, 768);
    gl.clearRecord();
    ASSERT_TRUE(renderer.initialize());
    EXPECT_EQ(renderer.getBackingWidth(), 1024);
    EXPECT_EQ(renderer.getBackingHeight(), 768);
    // The colour renderbuffer, then a 16-bit depth renderbuffer of its size.
    const auto attach = gl.callsNamed("framebufferRenderbuffer");
    ASSERT_EQ(attach.size(), 2u);
    EXPECT_EQ(attach[0].args,
        (std::vector<double> {
            GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, double(renderer.colorRenderbuffer()) }));
    EXPECT_EQ(attach[1].args[1], GL_DEPTH_ATTACHMENT_OES);
    EXPECT_EQ(gl.callsNamed("renderbufferStorage")[0].args,
        (std::vector<double> { GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 1024, 768 }));
    EXPECT_TRUE(renderer.hasDepthBuffer());
    EXPECT_EQ(gl.callsNamed("blendFunc")[0].args, (std::vector<double> { GL_ONE, GL_ONE_MINUS_SRC_ALPHA }));
    EXPECT_EQ(gl.callsNamed("disable")[0].args, (std::vector<double> { GL_DEPTH_TEST }));
    const auto clearColor = gl.callsNamed("clearColor")[0].args;
    EXPECT_FLOAT_EQ(float(clearColor[0]), 0.41f);
    EXPECT_FLOAT_EQ(float(clearColor[1]), 0.61f);
    EXPECT_FLOAT_EQ(float(clearColor[2]), 0.12f);
    EXPECT_FLOAT_EQ(float(clearColor[3]), 1.0f);
    EXPECT_EQ(gl.callsNamed("clearDepthf")[0].args, (std::vector<double> { 1.0 }));
    EXPECT_EQ(gl.callNames().back(), "clear");
    EXPECT_EQ(gl.count("enable"), 0u);
}

TEST_F(RendererCalls, AnIncompleteFramebufferIsReportedNotUsed)
{
    Renderer renderer(gl);
    gl.setFramebufferStatus(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES);
    gl.clearRecord();
    const Status status = renderer.initialize();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "glCheckFramebufferStatusOES != GL_FRAMEBUFFER_COMPLETE_OES");
    EXPECT_EQ(gl.count("clear"), 0u);
    EXPECT_EQ(gl.count("blendFunc"), 0u);
}

TEST_F(RendererCalls, AFrameSetsTheArraysUpOnceAndDrawsTheViewsInOrder)
{
    Renderer renderer(gl);
    giveStorage(200, 100);
    ASSERT_TRUE(renderer.initialize());
    View back(gl, 0, 0, 200, 100, -100, 100);
    View front(gl, 0, 0, 200, 100, -100, 100);
    test::setFlatCamera(back);
    test::setFlatCamera(front);
    BillboardRenderable a(0, 0, 0);
    BillboardRenderable b(0, 0, 0);
    BillboardRenderable c(10, 0, 0);
    a.setTexture(1, 16, 16, 0, 0);
    b.setTexture(2, 16, 16, 0, 0);
    c.setTexture(3, 16, 16, 0, 0);
    back.addRenderable(&a);
    front.addRenderable(&b);
    front.addRenderable(&c);
    renderer.addView(&back);
    renderer.addView(&front);
    renderer.addView(&back); // once only
    renderer.update();
    gl.clearRecord();
    renderer.render();

    const auto names = gl.callNames();
    const std::vector<std::string> prologue { "clear", "enable", "enable", "enableClientState", "enableClientState",
        "disableClientState", "viewport", "matrixMode", "loadIdentity", "orthof", "matrixMode", "loadIdentity" };
    ASSERT_GE(names.size(), prologue.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + long(prologue.size())), prologue);
    EXPECT_EQ(gl.callsNamed("enable")[0].args[0], GL_BLEND);
    EXPECT_EQ(gl.callsNamed("enable")[1].args[0], GL_TEXTURE_2D);
    EXPECT_EQ(gl.callsNamed("disableClientState")[0].args[0], GL_COLOR_ARRAY);
    EXPECT_EQ(gl.callsNamed("viewport")[0].args, (std::vector<double> { 0, 0, 200, 100 }));
    // y grows downwards: top is -h/2; with the depth buffer, a vertex's z is its depth.
    EXPECT_EQ(gl.callsNamed("orthof")[0].args, (std::vector<double> { -100, 100, 50, -50, 0, -1 }));
    // Two array uploads per view per frame: the whole vertex array (at the quads' depths) and the
    // whole texcoord array. Textures of no known opaque core leave nothing to write first.
    const auto uploads = gl.callsNamed("bufferData");
    int arrayUploads = 0;
    for (const auto& u : uploads)
        arrayUploads += u.args[0] == GL_ARRAY_BUFFER;
    EXPECT_EQ(arrayUploads, 4);
    const auto vertexPointers = gl.callsNamed("vertexPointer");
    ASSERT_EQ(vertexPointers.size(), 2u);
    EXPECT_EQ(vertexPointers[0].args, (std::vector<double> { 3, GL_FLOAT, 12, 0 }));
    EXPECT_EQ(gl.callsNamed("texCoordPointer")[0].args, (std::vector<double> { 2, GL_FLOAT, 0, 0 }));
    // Views in the order they were added; inside a view, larger x first at equal depth.
    ASSERT_EQ(gl.draws().size(), 3u);
    EXPECT_EQ(gl.draws()[0].texture, 1u);
    EXPECT_EQ(gl.draws()[1].texture, 3u);
    EXPECT_EQ(gl.draws()[2].texture, 2u);
    // Each view draws its quads from an element buffer of its own, holding its draw order.
    std::set<double> elementBuffers;
    for (const auto& call : gl.callsNamed("bindBuffer"))
        if (call.args[0] == GL_ELEMENT_ARRAY_BUFFER)
            elementBuffers.insert(call.args[1]);
    EXPECT_EQ(elementBuffers.size(), 2u);
}

TEST_F(RendererCalls, AViewUploadsItsVertexPositionsAndTexcoords)
{
    View view(gl, 0, 0, 200, 100, -100, 100);
    test::setFlatCamera(view);
    BillboardRenderable quad(10, 20, 0);
    quad.setTexture(4, 16, 16, 0, 0);
    view.addRenderable(&quad);
    view.update();
    gl.clearRecord();
    view.draw();
    // The vertex buffer holds Vector4s (with room to grow); GL reads x and y of each with a 16-byte
    // stride.
    const auto binds = gl.callsNamed("bindBuffer");
    ASSERT_GE(binds.size(), 2u);
    const auto* vertices = gl.bufferContents(GLuint(binds[0].args[1]));
    ASSERT_NE(vertices, nullptr);
    ASSERT_GE(vertices->size(), 4 * sizeof(Vector4));
    Vector4 br;
    std::memcpy(&br, vertices->data() + 3 * sizeof(Vector4), sizeof br);
    EXPECT_EQ(br.x, 26);
    EXPECT_EQ(br.y, 36);
    const auto* texcoords = gl.bufferContents(GLuint(binds[1].args[1]));
    ASSERT_NE(texcoords, nullptr);
    ASSERT_GE(texcoords->size(), 4 * sizeof(Vector2));
    Vector2 t1;
    std::memcpy(&t1, texcoords->data() + sizeof(Vector2), sizeof t1);
    EXPECT_EQ(t1.x, 1);
    EXPECT_EQ(t1.y, 0);
}

TEST_F(RendererCalls, AViewReleasesItsBuffers)
{
    {
        View view(gl, 0, 0, 10, 10, -1, 1);
        EXPECT_EQ(gl.liveBuffers().size(), 3u); // vertices, texcoords, indices
    }
    EXPECT_TRUE(gl.liveBuffers().empty());
}

} // namespace
} // namespace tessaly
