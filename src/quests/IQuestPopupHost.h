#pragma once

#include "foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class MissionVO;

// What the quest popups reach outside the quests: the social networks' wall posts and the post
// preview (the reward's share), and the blitz scene of a neighbour's mission (the blitz help).
// The game installs its own at start; with none installed sharing opens the social popup's login
// and a blitz start is only traced.
class IQuestPopupHost {
public:
    struct Post {
        std::string body; // left empty
        std::string linkBody;
        std::string linkURL;
        std::string linkTitle;
        std::string imageURL;
        Value board; // the board to post on; null for none
    };

    virtual ~IQuestPopupHost() = default;

    // The address the asset streamer picks for an asset key.
    virtual std::string decideWhichUrl(const std::string& key) const = 0;
    // The social facade's first provider is logged in.
    virtual bool isSocialLoggedIn() = 0;
    // The first provider's boards, filter 1, for no particular user.
    virtual std::vector<Value> findBoards() = 0;
    // Posts on the post's board; the result is not awaited.
    virtual void postToBoard(const Post& post) = 0;
    virtual void showPostPreview(const Post& post, const std::string& linkTitle) = 0;
    // Starts the blitz scene of a neighbour's mission.
    virtual void gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission) = 0;

    static std::shared_ptr<IQuestPopupHost> installed();
    // Answers the one it replaces.
    static std::shared_ptr<IQuestPopupHost> install(std::shared_ptr<IQuestPopupHost> host);
};

} // namespace tessaly
