/*
 * Copies the PNG that content::DemoGround makes for a ground kind into a byte vector.
 */
#include "GroundPictures.h"

#include "DemoGround.h"

namespace tessaly::isoview {

std::vector<std::uint8_t> GroundPictures::png(int kind)
{
    const std::string bytes = content::DemoGround::png(kind);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace tessaly::isoview
