#pragma once

#include "foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// A wall post of a result panel.
struct WallPostInfo {
    std::string linkBody;
    std::string linkURL;
    std::string linkTitle;
    std::string imageURL;
    // The board it goes to; null until one is picked.
    Value board;
};

// What the result panels need of the social network facade: whether its providers are logged
// in, their boards, and posting. Provider mask 1 is the first network.
class ISocialWallPost {
public:
    static constexpr int kFirstProvider = 1;

    virtual ~ISocialWallPost() = default;
    // The part of the mask whose providers are logged in (0 when none).
    virtual int isLoggedInToProviders(int providerMask) = 0;
    virtual std::vector<Value> findBoardsFromProviders(int providerMask, int filter) = 0;
    // Asynchronous; the result is not awaited.
    virtual void postToBoardWithPostInfo(const WallPostInfo& post) = 0;
    // The first network is logged in.
    bool isLoggedInToFirstProvider() { return (isLoggedInToProviders(kFirstProvider) & kFirstProvider) != 0; }
    // Posts on the first board the first provider lists, or with no board when it lists none.
    void postToFirstBoard(WallPostInfo post);

    // The facade the panels post through, the game session's (SceneSession::Hosts); none without
    // a game (then every post asks for a login).
    static std::shared_ptr<ISocialWallPost> installed();
};

} // namespace tessaly
