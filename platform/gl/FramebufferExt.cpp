/*
 * Fills one table of framebuffer-object entry points by asking EGL for each name on the first call
 * of get(), and lets complete() tell callers whether the table may be used.
 */
#include "gl/FramebufferExt.h"

#include <EGL/egl.h>

namespace tessaly {

namespace {

template <class F> void load(F& slot, const char* name)
{
    // EGL returns one generic function pointer type, so the cast restores the slot's own. A null
    // answer is stored as it is, and complete() looks for it.
    slot = reinterpret_cast<F>(eglGetProcAddress(name));
}

FramebufferExt loadAll()
{
    FramebufferExt ext;
    load(ext.genFramebuffers, "glGenFramebuffersOES");
    load(ext.deleteFramebuffers, "glDeleteFramebuffersOES");
    load(ext.bindFramebuffer, "glBindFramebufferOES");
    load(ext.genRenderbuffers, "glGenRenderbuffersOES");
    load(ext.deleteRenderbuffers, "glDeleteRenderbuffersOES");
    load(ext.bindRenderbuffer, "glBindRenderbufferOES");
    load(ext.renderbufferStorage, "glRenderbufferStorageOES");
    load(ext.framebufferRenderbuffer, "glFramebufferRenderbufferOES");
    load(ext.framebufferTexture2D, "glFramebufferTexture2DOES");
    load(ext.checkFramebufferStatus, "glCheckFramebufferStatusOES");
    load(ext.getRenderbufferParameteriv, "glGetRenderbufferParameterivOES");
    return ext;
}

} // namespace

bool FramebufferExt::complete() const
{
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers
        && bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer && framebufferTexture2D
        && checkFramebufferStatus && getRenderbufferParameteriv;
}

const FramebufferExt& FramebufferExt::get()
{
    // The static is initialised once even if several threads arrive together, and an incomplete
    // table is kept too.
    static const FramebufferExt ext = loadAll();
    return ext;
}

} // namespace tessaly
