/*
 * Loads a layout and returns its first root, or null after tracing the reason.
 */
#include "shell/LayoutRoot.h"

#include "server/Logger/TraceLog.h"
#include "ui/LayoutLoader.h"

#include <string>

namespace tessaly {

std::shared_ptr<View> loadLayoutRoot(std::string_view name, LayoutOwner& owner)
{
    auto loaded = LayoutLoader::load(name, owner);
    // A layout that loads but has no roots counts as a failure too.
    if (!loaded || loaded.value().empty()) {
        TRACE_LINE(kTraceErr, "{}", loaded ? "empty layout " + std::string(name) : loaded.error());
        return nullptr;
    }
    return loaded.value().front();
}

} // namespace tessaly
