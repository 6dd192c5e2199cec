#pragma once

#include "foundation/Result.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tessaly {

// An OpenGL ES 1.1 context on EGL without a window. Mesa's surfaceless platform is tried first,
// with the context current on no surface (the engine draws into its own framebuffer object);
// where that is unavailable, a 1x1 pbuffer stands in as the current surface.
class GlContext {
public:
    enum class Kind { Surfaceless, Pbuffer };

    struct Options {
        // False skips the surfaceless attempt (to exercise the pbuffer route).
        bool allowSurfaceless = true;
    };

    static Result<std::unique_ptr<GlContext>> createHeadless(Options options);
    static Result<std::unique_ptr<GlContext>> createHeadless() { return createHeadless(Options {}); }
    // The driver's settings (the shader cache below) go into the environment, which the driver
    // reads when it opens its display. createHeadless() applies them itself; a context made on
    // another thread has them applied first on the thread that owns the environment.
    static void applyDriverSettings();
    static Result<std::unique_ptr<GlContext>> createHeadlessWithSettings(Options options);

    // Where the driver keeps compiled shaders between runs: the application home's caches, never
    // the user's own cache folder. Until a folder is given, contexts are made with the driver's
    // shader cache off. Takes effect for the driver's next display, so it is set before the first.
    static void setShaderCacheFolder(const std::filesystem::path& folder);

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool makeCurrent();
    // Current on no thread any more (this thread lets go), so another thread may make it current.
    bool release();
    bool isCurrent() const;
    Kind kind() const { return m_kind; }

    // GL_VERSION and GL_RENDERER as the driver reports them ("OpenGL ES-CM 1.1 ...", "llvmpipe ...").
    std::string version() const;
    std::string renderer() const;
    bool hasExtension(std::string_view name) const;

private:
    GlContext() = default;

    void* m_display = nullptr; // EGLDisplay
    void* m_context = nullptr; // EGLContext
    void* m_surface = nullptr; // EGLSurface, pbuffer only
    Kind m_kind = Kind::Surfaceless;
};

} // namespace tessaly
