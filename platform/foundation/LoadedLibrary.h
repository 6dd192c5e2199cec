#pragma once

#include "foundation/Result.h"

#include <string>

namespace tessaly {

// A shared library opened at run time, for what only some runs use (the window's toolkit, the
// sound mixer): it and the libraries it brings in are mapped on first use instead of before main,
// where every launch would pay for them. Once opened it stays open for the process: its threads
// and the handlers it was given may outlive any one user.
class LoadedLibrary {
public:
    // Opens the library by its file name as the dynamic loader finds it ("libfoo.so.1"), or says
    // why it cannot be had. Opening one already open answers the same library.
    static Result<LoadedLibrary> open(const std::string& name);

    const std::string& name() const { return m_name; }
    // Points `function` at the library's function `symbol`; false, leaving it null, when the
    // library has none of that name.
    template <class Function> bool bind(Function& function, const char* symbol) const
    {
        function = reinterpret_cast<Function>(address(symbol));
        return function != nullptr;
    }

private:
    LoadedLibrary(void* handle, std::string name)
        : m_handle(handle)
        , m_name(std::move(name))
    {
    }
    void* address(const char* symbol) const;

    void* m_handle = nullptr;
    std::string m_name;
};

} // namespace tessaly
