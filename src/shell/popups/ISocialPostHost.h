#pragma once

#include "foundation/Value.h"

#include <string>
#include <vector>

namespace tessaly {

// What a popup that shares news reaches outside its subsystem: the asset addresses, the social
// networks' wall posts and the post preview. Each sharing feature has its own installed host
// built on this.
class ISocialPostHost {
public:
    struct Post {
        std::string body; // left empty
        std::string linkBody;
        std::string linkURL;
        std::string linkTitle;
        std::string imageURL;
        Value board; // the board to post on; null for none
    };

    virtual ~ISocialPostHost() = default;

    // The address the asset streamer picks for an asset key.
    virtual std::string decideWhichUrl(const std::string& key) const = 0;
    // The social facade's first provider is logged in.
    virtual bool isSocialLoggedIn() = 0;
    // The first provider's boards, filter 1, for no particular user.
    virtual std::vector<Value> findBoards() = 0;
    // Posts on the post's board; the result is not awaited.
    virtual void postToBoard(const Post& post) = 0;
    virtual void showPostPreview(const Post& post, const std::string& linkTitle) = 0;
};

} // namespace tessaly
