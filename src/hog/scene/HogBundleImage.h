#pragma once

#include "ui/Image.h"

#include <memory>
#include <string_view>

namespace tessaly {

// The bundle pictures of the scene screens, loaded past the image cache. A missing one answers
// null (the view shows nothing) and is traced once per name.
class HogBundleImage {
public:
    static std::shared_ptr<Image> named(std::string_view name);
};

} // namespace tessaly
