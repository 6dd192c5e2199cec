#pragma once

#include "garden/hud/ILevelUpgradeHost.h"

#include <functional>

namespace tessaly {

class World;

// The upgrade congratulation's way out of the garden in the game: the language folder, the
// world's stream manager for addresses, the microblog client, the social facade's first provider
// (login, boards, posts), the social popup and the post preview.
class GameLevelUpgradeHost final : public ILevelUpgradeHost {
public:
    explicit GameLevelUpgradeHost(std::function<World*()> world = {});

    std::string languageFolder() const override;
    std::string decideWhichUrl(const std::string& key) const override;
    bool isMicroblogLoggedIn() const override;
    void microblogPost(const std::string& text, const std::string& imageUrl) override;
    bool isSocialLoggedIn() override;
    std::vector<Value> findBoards() override;
    void postToBoard(const Post& post) override;
    void showSocialPopup(const Value& data) override;
    void showPostPreview(const Post& post, const std::string& linkTitle) override;

private:
    World* world() const;
    std::function<World*()> m_world;
};

} // namespace tessaly
