#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class KIVPostInfo;

// An invitation: the post that carries its subject and body, and an optional picture (attached
// only when all three picture fields are set).
class KIVInviteInfo {
public:
    std::shared_ptr<KIVPostInfo> postInfo;
    std::optional<std::vector<std::uint8_t>> imageData;
    std::optional<std::string> imageMimeType; // the game uses "image/png"
    std::optional<std::string> imageName; // the game uses "MyGarden"
};

} // namespace tessaly
