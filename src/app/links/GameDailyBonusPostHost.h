#pragma once

#include "store/IDailyBonusPostHost.h"

#include <functional>

namespace tessaly {

class World;

// The daily bonus's way to the social networks in the game: the world's stream manager for
// addresses, the social facade's first provider (login, boards, posts) and the post preview.
class GameDailyBonusPostHost final : public IDailyBonusPostHost {
public:
    explicit GameDailyBonusPostHost(std::function<World*()> world = {});

    std::string decideWhichUrl(const std::string& key) const override;
    bool isSocialLoggedIn() override;
    std::vector<Value> findBoards() override;
    void postToBoard(const Post& post) override;
    void showPostPreview(const Post& post, const std::string& linkTitle) override;

private:
    World* world() const;
    std::function<World*()> m_world;
};

} // namespace tessaly
