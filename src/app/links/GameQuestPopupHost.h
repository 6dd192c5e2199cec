#pragma once

#include "quests/IQuestPopupHost.h"

#include <functional>

namespace tessaly {

class World;

// The quest popups' way out in the game: the world's stream manager for addresses, the social
// facade's first provider (login, boards, posts), the post preview, and the social manager's
// blitz scene of a neighbour's mission.
class GameQuestPopupHost final : public IQuestPopupHost {
public:
    explicit GameQuestPopupHost(std::function<World*()> world = {});

    std::string decideWhichUrl(const std::string& key) const override;
    bool isSocialLoggedIn() override;
    std::vector<Value> findBoards() override;
    void postToBoard(const Post& post) override;
    void showPostPreview(const Post& post, const std::string& linkTitle) override;
    void gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission) override;

private:
    World* world() const;
    std::function<World*()> m_world;
};

} // namespace tessaly
