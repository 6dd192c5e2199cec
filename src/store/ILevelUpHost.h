#pragma once

#include "foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// What the level-up popup reaches outside the store: the asset addresses, the first social
// network (login, boards, the post, the garden's picture), the post preview and the partner
// report of the new level. The game installs its own at start; with none installed the popup
// reports nothing and telling friends opens the social popup's login.
class ILevelUpHost {
public:
    struct Post {
        std::string body; // left empty
        std::string linkBody;
        std::string linkURL;
        std::string linkTitle;
        std::string imageURL;
        Value board; // the board to post on; null for none
    };

    virtual ~ILevelUpHost() = default;

    // The address the asset streamer picks for an asset key.
    virtual std::string decideWhichUrl(const std::string& key) const = 0;
    // The social facade's first provider is logged in.
    virtual bool isSocialLoggedIn() = 0;
    // The first provider's boards, filter 1, for no particular user.
    virtual std::vector<Value> findBoards() = 0;
    // Posts on the post's board; the result is not awaited.
    virtual void postToBoard(const Post& post) = 0;
    // Uploads the picture of the garden to the first provider, without a caption; not awaited.
    virtual void uploadGardenImage() = 0;
    virtual void showPostPreview(const Post& post, const std::string& linkTitle) = 0;
    // The partner analytics learn the player's new level.
    virtual void updateUserLevel(int level) = 0;

    static std::shared_ptr<ILevelUpHost> installed();
    // Answers the one it replaces.
    static std::shared_ptr<ILevelUpHost> install(std::shared_ptr<ILevelUpHost> host);
};

} // namespace tessaly
