/*
 * Creates an OpenGL ES 1 context that needs no window and ties its EGL handles to one object's
 * lifetime. Creation puts the shader cache setting into the environment, opens a display, tries a
 * context with no surface and falls back to a one-pixel pbuffer. Handles are stored in the object
 * as they are won, so an early failure return lets the destructor free them. The folder setting is
 * shared by the whole process, while being current is a matter of each thread.
 */
#include "gl/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tessaly {

namespace {

// eglGetError() resets the error as it reads it, so this must come straight after the failed call,
// before any other EGL call.
std::string eglErrorText(const char* what)
{
    std::ostringstream s;
    s << what << " failed (EGL error 0x" << std::hex << eglGetError() << ")";
    return s.str();
}

// Matches whole names between spaces, so a search for EGL_KHR_image is not satisfied by
// EGL_KHR_image_base. A null list, as a failed query gives, holds no names.
bool listHas(const char* list, std::string_view name)
{
    if (!list)
        return false;
    std::string_view all(list);
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find(' ', pos);
        if (end == std::string_view::npos)
            end = all.size();
        if (all.substr(pos, end - pos) == name)
            return true;
        // Steps over the space: in "ab cd" the first name ends at 2 and the next starts at 3.
        // After the last name pos is size + 1, which ends the loop.
        pos = end + 1;
    }
    return false;
}

EGLDisplay surfacelessDisplay()
{
    // Asked without a display, this gives the client extensions, which must be known before a
    // platform display can be requested. EGL without such a list answers null, which counts as not
    // supported.
    if (!listHas(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    auto getPlatformDisplay
        = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

const EGLint kContextAttributes[] = { EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE };

std::filesystem::path& shaderCacheFolder()
{
    static std::filesystem::path folder;
    return folder;
}

// Mesa reads these when it opens a display; left alone, it writes its cache under ~/.cache.
void applyShaderCacheSetting()
{
    const std::filesystem::path& folder = shaderCacheFolder();
    if (folder.empty()) {
        // The last argument 0 keeps a value already in the environment, whereas the folder below
        // replaces one.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        return;
    }
    setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 1);
}

} // namespace

void GlContext::setShaderCacheFolder(const std::filesystem::path& folder)
{
    shaderCacheFolder() = folder;
}

void GlContext::applyDriverSettings()
{
    applyShaderCacheSetting();
}

Result<std::unique_ptr<GlContext>> GlContext::createHeadless(Options options)
{
    applyShaderCacheSetting();
    return createHeadlessWithSettings(options);
}

Result<std::unique_ptr<GlContext>> GlContext::createHeadlessWithSettings(Options options)
{
    using R = Result<std::unique_ptr<GlContext>>;
    std::unique_ptr<GlContext> ctx(new GlContext);
    std::string lastError = "no EGL display";

    EGLDisplay display = surfacelessDisplay();
    // The default display serves where the surfaceless platform is missing.
    if (display == EGL_NO_DISPLAY)
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY)
        return R::failure(lastError);
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return R::failure(eglErrorText("eglInitialize"));
    ctx->m_display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return R::failure(eglErrorText("eglBindAPI"));

    // Both extensions are needed: one lets a context be current without a surface, the other lets
    // it be created without a config.
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    if (options.allowSurfaceless && listHas(displayExtensions, "EGL_KHR_surfaceless_context")
        && listHas(displayExtensions, "EGL_KHR_no_config_context")) {
        EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kContextAttributes);
        if (context != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
                ctx->m_context = context;
                ctx->m_kind = Kind::Surfaceless;
                return R(std::move(ctx));
            }
            // The error text is taken before eglDestroyContext(), which would overwrite the error.
            // The context was not yet stored in ctx, so it is destroyed here and the pbuffer route
            // starts with an empty handle.
            lastError = eglErrorText("eglMakeCurrent without a surface");
            eglDestroyContext(display, context);
        } else {
            lastError = eglErrorText("eglCreateContext without a config");
        }
    }

    const EGLint configAttributes[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig() can succeed and still match nothing, so the count is checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return R::failure(lastError + "; no pbuffer config for OpenGL ES 1");
    const EGLint pbufferAttributes[] = { EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE };
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    if (surface == EGL_NO_SURFACE)
        return R::failure(eglErrorText("eglCreatePbufferSurface"));
    ctx->m_surface = surface;
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT)
        return R::failure(eglErrorText("eglCreateContext"));
    ctx->m_context = context;
    if (!eglMakeCurrent(display, surface, surface, context))
        return R::failure(eglErrorText("eglMakeCurrent"));
    ctx->m_kind = Kind::Pbuffer;
    return R(std::move(ctx));
}

GlContext::~GlContext()
{
    if (!m_display)
        return;
    // EGL puts off destroying a context while it is current, so this thread lets go of it first.
    if (isCurrent())
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context)
        eglDestroyContext(m_display, m_context);
    if (m_surface)
        eglDestroySurface(m_display, m_surface);
    // The display is shared by every context of the process (EGL hands out one per platform), so
    // it is left initialised: terminating it would pull it from under other live contexts.
}

bool GlContext::makeCurrent()
{
    // The API is the thread's own setting: a context made on another thread finds it unset here.
    eglBindAPI(EGL_OPENGL_ES_API);
    return eglMakeCurrent(
               m_display, m_surface ? m_surface : EGL_NO_SURFACE, m_surface ? m_surface : EGL_NO_SURFACE, m_context)
        == EGL_TRUE;
}

bool GlContext::release()
{
    // Without this test, releasing would detach whatever other context is current on this thread.
    if (!isCurrent())
        return true;
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

bool GlContext::isCurrent() const
{
    // With no context current EGL returns null, which would equal an empty m_context, hence the
    // first test.
    return m_context && eglGetCurrentContext() == m_context;
}

std::string GlContext::version() const
{
    // The driver answers for the context current on this thread, whichever object is asked, and
    // gives null when there is none. Call makeCurrent() first; the same holds for renderer() and
    // hasExtension().
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return v ? v : "";
}

std::string GlContext::renderer() const
{
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return v ? v : "";
}

bool GlContext::hasExtension(std::string_view name) const
{
    return listHas(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

} // namespace tessaly
