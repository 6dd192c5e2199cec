/*
 * Waits for the GL to finish, then clears a one-pixel scratch framebuffer and puts the caller's
 * bindings back. It blocks until earlier commands are done and needs a current context. The
 * scratch objects are deleted on success and failure alike.
 */
#include "gl/FrameCommands.h"

#include <string>

namespace tessaly {

Status releaseFinishedFrameCommands(Gl& gl)
{
    // Saved before the scratch objects take over these bindings, so both can be restored below.
    GLint framebuffer = 0;
    GLint renderbuffer = 0;
    gl.getIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    gl.getIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
    // The driver lets a frame's commands go only once they have been carried out.
    gl.finish();

    GLuint scratchFramebuffer = 0;
    GLuint scratchRenderbuffer = 0;
    gl.genFramebuffers(1, &scratchFramebuffer);
    gl.genRenderbuffers(1, &scratchRenderbuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER_OES, scratchRenderbuffer);
    gl.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 1, 1);
    gl.bindFramebuffer(GL_FRAMEBUFFER_OES, scratchFramebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, scratchRenderbuffer);
    const GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    // Clearing an incomplete framebuffer would itself raise a GL error, so the status is kept and
    // reported after the cleanup.
    if (status == GL_FRAMEBUFFER_COMPLETE_OES)
        gl.clear(GL_COLOR_BUFFER_BIT);
    // Binding the picture's framebuffer again sends the scratch clear on its way.
    gl.bindFramebuffer(GL_FRAMEBUFFER_OES, GLuint(framebuffer));
    gl.bindRenderbuffer(GL_RENDERBUFFER_OES, GLuint(renderbuffer));
    // Deleted after the rebind, since deleting a bound object resets its binding to zero.
    gl.deleteRenderbuffers(1, &scratchRenderbuffer);
    gl.deleteFramebuffers(1, &scratchFramebuffer);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES)
        return Status::failure("the scratch framebuffer is incomplete (" + std::to_string(status) + ")");
    if (const GLenum error = gl.getError(); error != GL_NO_ERROR)
        return Status::failure("releasing the finished frames' commands failed with GL error " + std::to_string(error));
    return {};
}

} // namespace tessaly
