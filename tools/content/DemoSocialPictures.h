#pragma once

#include "ContentBuilder.h"
#include "PngCanvas.h"
#include "foundation/Result.h"

#include <string>

namespace tessaly::content {

// The pictures of a person's avatar, drawn by code: the frame (plain and selected, for the iPad
// and, with "_iphone", the phones), the built-in avatars "avatar64x64_N.png", the default user and
// the network badges.
class DemoSocialPictures {
public:
    static constexpr int kAvatarCount = 4;

    static std::string border(bool selected, int size);
    static std::string avatar(int number);
    static std::string defaultUser();
    // "fbm", "openfeint" or "gamecenter".
    static std::string badge(const std::string& network);
    // The gift pictures of the demo catalogue: a wrapped box.
    static std::string giftBox(Rgba paper, Rgba ribbon);
    // A locked gift's padlock, a receiver's check and the avatar shown on a receiver's tile.
    static std::string padlock();
    static std::string checkMark();
    static std::string laurelAvatar();
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
