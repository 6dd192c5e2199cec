#pragma once

#include "ContentBuilder.h"
#include "foundation/Value.h"

#include <string>

namespace tessaly::content {

// The accounts of the local server's Facebook stand-in: the player and six friends with names
// and square photos, two of whom play the game (their game ids and experience are those of the
// "user.getAppFriends" reply, made from the same table).
class DemoFacebookAccounts {
public:
    static constexpr const char* kApplicationId = "161616161616";

    static std::string accountsJson();
    static Value appFriendsReply();

    // The accounts file, the photos and "replies/user.getAppFriends.json".
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
