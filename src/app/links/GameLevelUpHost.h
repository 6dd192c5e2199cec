#pragma once

#include "store/ILevelUpHost.h"

#include <functional>

namespace tessaly {

class World;

// The level-up popup's way out of the store in the game: the world's stream manager for
// addresses, the social facade's first provider (login, boards, posts, the garden's picture), the
// post preview and the partner analytics' reporter.
class GameLevelUpHost final : public ILevelUpHost {
public:
    explicit GameLevelUpHost(std::function<World*()> world = {});

    std::string decideWhichUrl(const std::string& key) const override;
    bool isSocialLoggedIn() override;
    std::vector<Value> findBoards() override;
    void postToBoard(const Post& post) override;
    void uploadGardenImage() override;
    void showPostPreview(const Post& post, const std::string& linkTitle) override;
    void updateUserLevel(int level) override;

private:
    World* world() const;
    std::function<World*()> m_world;
};

} // namespace tessaly
