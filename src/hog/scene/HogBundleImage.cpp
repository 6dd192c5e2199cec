/*
 * Looks the picture up afresh at each call and hands a failed lookup back as null, after a warning
 * that a locked set of names keeps from repeating.
 */
#include "hog/scene/HogBundleImage.h"

#include "server/Logger/TraceLog.h"

#include <mutex>
#include <set>
#include <string>

namespace tessaly {

std::shared_ptr<Image> HogBundleImage::named(std::string_view name)
{
    auto image = Image::namedUncached(name);
    if (!image) {
        static std::mutex lock;
        static std::set<std::string, std::less<>> traced;
        std::lock_guard guard(lock);
        if (traced.insert(std::string(name)).second)
            TRACE_LINE(kTraceWarn, "no picture {}", name);
    }
    return image;
}

} // namespace tessaly
