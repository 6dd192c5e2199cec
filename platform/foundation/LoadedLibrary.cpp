#include "foundation/LoadedLibrary.h"

#include <dlfcn.h>

namespace tessaly {

Result<LoadedLibrary> LoadedLibrary::open(const std::string& name)
{
    // Its own symbols stay its own: nothing loaded later binds to them by accident.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return Result<LoadedLibrary>::failure(
            "cannot load " + name + ": " + (reason ? reason : "the dynamic loader gave no reason"));
    }
    return LoadedLibrary(handle, name);
}

void* LoadedLibrary::address(const char* symbol) const
{
    return m_handle ? dlsym(m_handle, symbol) : nullptr;
}

} // namespace tessaly
