/*
 * Loads SDL2 at run time and fills one table of function pointers that all callers share.
 */
#include "window/SdlLibrary.h"

#include "foundation/LoadedLibrary.h"

namespace tessaly {

namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

Result<const SdlWindowFunctions*> load()
{
    using R = Result<const SdlWindowFunctions*>;
    auto library = LoadedLibrary::open(kSdlLibrary);
    if (!library)
        return R::failure(library.error());
    // Static because callers keep a pointer to it after load() returns. The first missing function
    // ends the load with its name in the error.
    static SdlWindowFunctions functions;
#define TESSALY_SDL_BIND(name)                                                                                         \
    if (!library->bind(functions.name, #name))                                                                         \
        return R::failure(std::string(kSdlLibrary) + " has no " #name);
    TESSALY_SDL_WINDOW_FUNCTIONS(TESSALY_SDL_BIND)
    TESSALY_SDL_BIND(SDL_GetWindowWMInfo)
#undef TESSALY_SDL_BIND
    return R(&functions);
}

} // namespace

Result<const SdlWindowFunctions*> sdlWindowFunctions()
{
    // A local static runs load() once, even when threads race here, and keeps its result.
    static const Result<const SdlWindowFunctions*> loaded = load();
    return loaded;
}

} // namespace tessaly
