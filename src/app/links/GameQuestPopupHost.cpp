#include "app/links/GameQuestPopupHost.h"

#include "AssetManager/ResourceStreamManager.h"
#include "app/links/GardenWorld.h"
#include "app/links/KIVWallPost.h"
#include "isoEngine/World.h"
#include "social/SocialManager.h"
#include "social/SocialPostPreviewPopup.h"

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
    World* w = world();
    ResourceStreamManager* streams = w ? w->getResourceManager() : nullptr;
    return streams ? streams->decideWhichUrl(key) : key;
}

bool GameQuestPopupHost::isSocialLoggedIn()
{
    return KIVWallPost().isLoggedInToFirstProvider();
}

std::vector<Value> GameQuestPopupHost::findBoards()
{
    return KIVWallPost().findBoardsFromProviders(ISocialWallPost::kFirstProvider, kQuestRewardBoardFilter);
}

void GameQuestPopupHost::postToBoard(const Post& post)
{
    KIVWallPost().postToBoardWithPostInfo({ post.linkBody, post.linkURL, post.linkTitle, post.imageURL, post.board });
}

void GameQuestPopupHost::showPostPreview(const Post& post, const std::string& linkTitle)
{
    SocialPostPreviewPopup::Post preview;
    if (!post.body.empty())
        preview.body = post.body;
    preview.linkTitle = linkTitle;
    preview.linkURL = post.linkURL;
    preview.imageURL = post.imageURL;
    preview.linkBody = post.linkBody;
    SocialPostPreviewPopup::showPostPreviewWithBody(preview);
}

void GameQuestPopupHost::gotoBlitzSceneForMission(const std::shared_ptr<MissionVO>& mission)
{
    SocialManager::sharedInstance()->gotoBlitzSceneForMission(mission);
}

} // namespace tessaly
