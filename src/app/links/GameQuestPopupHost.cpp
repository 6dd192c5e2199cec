#include "app/links/GameQuestPopupHost.h"

#include "app/links/GamePostSupport.h"
#include "app/links/GardenWorld.h"
#include "social/SocialManager.h"

namespace tessaly {

namespace {

constexpr int kQuestRewardBoardFilter = 1;

} // namespace

GameQuestPopupHost::GameQuestPopupHost(std::function<World*()> world)
    : m_world(std::move(world))
{
}

World* GameQuestPopupHost::world() const
{
    return m_world ? m_world() : GardenWorld::shared();
}

std::string GameQuestPopupHost::decideWhichUrl(const std::string& key) const
{
    return GamePostSupport::decideWhichUrl(world(), key);
}

bool GameQuestPopupHost::isSocialLoggedIn()
{
    return GamePostSupport::isFirstProviderLoggedIn();
}

std::vector<Value> GameQuestPopupHost::findBoards()
{
    return GamePostSupport::firstProviderBoards(kQuestRewardBoardFilter);
}

namespace {

GamePostSupport::SharedPost questRewardPost(const GameQuestPopupHost::Post& post)
{
    GamePostSupport::SharedPost shared { std::nullopt, post.linkBody, post.linkURL, post.linkTitle, post.imageURL,
        post.board };
    // An empty body leaves the preview its own.
    if (!post.body.empty())
        shared.body = post.body;
    return shared;
}

} // namespace

void GameQuestPopupHost::postToBoard(const Post& post)
{
    GamePostSupport::postToBoard(questRewardPost(post));
}

void GameQuestPopupHost::showPostPreview(const Post& post, const std::string& linkTitle)
{
    GamePostSupport::showPostPreview(questRewardPost(post), linkTitle);
}

void GameQuestPopupHost::gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission)
{
    SocialManager::sharedInstance()->gotoBlitzSceneForMission(mission);
}

} // namespace tessaly
