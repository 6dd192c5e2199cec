#pragma once

#include "foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// What the congratulation after an upgrade reaches outside the garden: the language, the asset
// addresses, the microblog client, the social networks' wall posts, the social popup and the
// post preview. The game's session gives its own; without one the popup only closes.
class ILevelUpgradeHost {
public:
    struct Post {
        std::string body; // left empty by the popup
        std::string linkBody;
        std::string linkURL;
        std::string linkTitle;
        std::string imageURL;
        Value board; // the board to post on; null for none
    };

    virtual ~ILevelUpgradeHost() = default;

    virtual std::string languageFolder() const = 0;
    // The address the asset streamer picks for an asset key.
    virtual std::string decideWhichUrl(const std::string& key) const = 0;
    // The microblog client holds a login that has not expired.
    virtual bool isMicroblogLoggedIn() const = 0;
    // Sends the text with the picture found at the address; the result is not awaited.
    virtual void microblogPost(const std::string& text, const std::string& imageUrl) = 0;
    // The social facade's first provider is logged in.
    virtual bool isSocialLoggedIn() = 0;
    // The first provider's boards, filter 1, for no particular user.
    virtual std::vector<Value> findBoards() = 0;
    // Posts on the post's board; the result is not awaited.
    virtual void postToBoard(const Post& post) = 0;
    virtual void showSocialPopup(const Value& data) = 0;
    virtual void showPostPreview(const Post& post, const std::string& linkTitle) = 0;

    // The current game session's host.
    static std::shared_ptr<ILevelUpgradeHost> installed();
};

} // namespace tessaly
