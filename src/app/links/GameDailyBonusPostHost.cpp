#include "app/links/GameDailyBonusPostHost.h"

#include "AssetManager/ResourceStreamManager.h"
#include "app/links/GardenWorld.h"
#include "app/links/KIVWallPost.h"
#include "isoEngine/World.h"
#include "social/SocialPostPreviewPopup.h"

namespace tessaly {

namespace {

constexpr int kDailyBonusBoardFilter = 1;

} // namespace

GameDailyBonusPostHost::GameDailyBonusPostHost(std::function<World*()> world)
    : m_world(std::move(world))
{
}

World* GameDailyBonusPostHost::world() const
{
    return m_world ? m_world() : GardenWorld::shared();
}

std::string GameDailyBonusPostHost::decideWhichUrl(const std::string& key) const
{
    World* w = world();
    ResourceStreamManager* streams = w ? w->getResourceManager() : nullptr;
    return streams ? streams->decideWhichUrl(key) : key;
}

bool GameDailyBonusPostHost::isSocialLoggedIn()
{
    return KIVWallPost().isLoggedInToFirstProvider();
}

std::vector<Value> GameDailyBonusPostHost::findBoards()
{
    return KIVWallPost().findBoardsFromProviders(ISocialWallPost::kFirstProvider, kDailyBonusBoardFilter);
}

void GameDailyBonusPostHost::postToBoard(const Post& post)
{
    KIVWallPost().postToBoardWithPostInfo({ post.linkBody, post.linkURL, post.linkTitle, post.imageURL, post.board });
}

void GameDailyBonusPostHost::showPostPreview(const Post& post, const std::string& linkTitle)
{
    SocialPostPreviewPopup::Post preview;
    preview.body = post.body;
    preview.linkTitle = linkTitle;
    preview.linkURL = post.linkURL;
    preview.imageURL = post.imageURL;
    preview.linkBody = post.linkBody;
    SocialPostPreviewPopup::showPostPreviewWithBody(preview);
}

} // namespace tessaly
