#include "SceneTestSupport.h"

#include <cairo.h>

namespace tessaly::test {

int colourOf(const std::shared_ptr<Image>& image)
{
    if (!image || !image->surface())
        return -1;
    cairo_surface_flush(image->surface());
    const unsigned char* data = cairo_image_surface_get_data(image->surface());
    // ARGB32 in native (little-endian) order: blue, green, red, alpha.
    return data ? (data[2] << 16) | (data[1] << 8) | data[0] : -1;
}

} // namespace tessaly::test
