// The floor under a launch and under the game's own memory: a bare EGL + OpenGL ES 1 program that
// opens a headless display, draws one frame of 1,000 textured quads into a 1024x768 pbuffer and
// reads a pixel back. Started with the steady clock's reading (seconds) taken just before it was
// started, it prints the time from there to its first finished frame and its private anonymous
// memory (kB) after that frame, the time to its main and its processor time (all threads) to that
// frame: "bare first frame: SECONDS ANONYMOUS_KB MAIN_SECONDS PROCESSOR_SECONDS".
#include <sys/resource.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 1000;
constexpr int kTextureSide = 64;

double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// "Anonymous:" of /proc/self/smaps_rollup, in kB.
long anonymousKilobytes()
{
    FILE* rollup = std::fopen("/proc/self/smaps_rollup", "r");
    if (!rollup)
        return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, rollup))
        if (std::strncmp(line, "Anonymous:", 10) == 0)
            kilobytes = std::strtol(line + 10, nullptr, 10);
    std::fclose(rollup);
    return kilobytes;
}

EGLDisplay openDisplay()
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay
            = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
            return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

int fail(const char* what)
{
    std::fprintf(stderr, "bare first frame: %s failed (EGL error 0x%x)\n", what, unsigned(eglGetError()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_launch_bare STEADY_CLOCK_SECONDS_AT_START\n");
        return 2;
    }
    const double started = std::strtod(argv[1], nullptr);
    const double atMain = monotonicSeconds() - started;
    // As the game does: no shader cache on disk, so every launch compiles its own.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);

    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return fail("eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return fail("eglBindAPI");
    const EGLint configAttributes[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return fail("eglChooseConfig");
    const EGLint pbufferAttributes[] = { EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE };
    EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
    if (surface == EGL_NO_SURFACE)
        return fail("eglCreatePbufferSurface");
    const EGLint contextAttributes[] = { EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE };
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return fail("eglCreateContext");
    if (!eglMakeCurrent(display, surface, surface, context))
        return fail("eglMakeCurrent");

    // One picture, drawn 1,000 times over the frame with blending, as a garden's billboards are.
    std::vector<unsigned char> texels(kTextureSide * kTextureSide * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<unsigned char>(i * 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSide, kTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClearColor(0.2f, 0.5f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLfloat coords[] = { 0, 0, 1, 0, 1, 1, 0, 1 };
    const GLubyte indices[] = { 0, 1, 2, 0, 2, 3 };
    for (int i = 0; i < kQuads; ++i) {
        const GLfloat x = GLfloat((i * 37) % (kWidth - kTextureSide));
        const GLfloat y = GLfloat((i * 53) % (kHeight - kTextureSide));
        const GLfloat corners[]
            = { x, y, x + kTextureSide, y, x + kTextureSide, y + kTextureSide, x, y + kTextureSide };
        glVertexPointer(2, GL_FLOAT, 0, corners);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, indices);
    }
    unsigned char pixel[4] = {};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const double seconds = monotonicSeconds() - started;
    const double processor = processorSeconds();
    if (glGetError() != GL_NO_ERROR) {
        std::fprintf(stderr, "bare first frame: the frame failed (GL error)\n");
        return 1;
    }
    std::printf("bare first frame: %.6f %ld %.6f %.6f\n", seconds, anonymousKilobytes(), atMain, processor);
    std::fflush(stdout);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
    eglTerminate(display);
    return 0;
}
