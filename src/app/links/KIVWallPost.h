#pragma once

#include "hog/play/ISocialWallPost.h"

namespace tessaly {

// The result panels' and the garden's wall posts on the social network facade: the login query,
// the boards (carried as values) and the post, each through KIV.
class KIVWallPost final : public ISocialWallPost {
public:
    int isLoggedInToProviders(int providerMask) override;
    std::vector<Value> findBoardsFromProviders(int providerMask, int filter) override;
    void postToBoardWithPostInfo(const WallPostInfo& post) override;
};

} // namespace tessaly
