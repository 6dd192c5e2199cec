/*
 * Serves the upgrade congratulation by passing its requests to the settings, the microblog client,
 * the social facade and the view manager. Only the address lookup depends on a world, which is
 * found at each call. The two share routes take different parts of a Post: the board gets the link
 * fields and the board itself, the preview also gets the body but takes its title from a separate
 * argument.
 */
#include "app/links/GameLevelUpgradeHost.h"

#include "AssetManager/ResourceStreamManager.h"
#include "app/links/GardenWorld.h"
#include "app/links/KIVWallPost.h"
#include "isoEngine/World.h"
#include "server/modelInterface/ProgramSettings.h"
#include "services/MicroblogClient.h"
#include "shell/ViewManager.h"
#include "social/SocialPostPreviewPopup.h"

namespace tessaly {

namespace {

constexpr int kBoardFilter = 1;

} // namespace

GameLevelUpgradeHost::GameLevelUpgradeHost(std::function<World*()> world)
    : m_world(std::move(world))
{
}

World* GameLevelUpgradeHost::world() const
{
    // An injected callback decides alone, even when it returns null; the shared garden world
    // serves only when none was given.
    return m_world ? m_world() : GardenWorld::shared();
}

std::string GameLevelUpgradeHost::languageFolder() const
{
    return ProgramSettings::languageFolder();
}

std::string GameLevelUpgradeHost::decideWhichUrl(const std::string& key) const
{
    World* w = world();
    ResourceStreamManager* streams = w ? w->getResourceManager() : nullptr;
    // An empty string means that there was no world or no stream manager to ask.
    return streams ? streams->decideWhichUrl(key) : std::string();
}

bool GameLevelUpgradeHost::isMicroblogLoggedIn() const
{
    return MicroblogClient::sharedInstance()->isLoggedIn();
}

void GameLevelUpgradeHost::microblogPost(const std::string& text, const std::string& imageUrl)
{
    MicroblogClient::sharedInstance()->postStatus(text, imageUrl);
}

bool GameLevelUpgradeHost::isSocialLoggedIn()
{
    return KIVWallPost().isLoggedInToFirstProvider();
}

std::vector<Value> GameLevelUpgradeHost::findBoards()
{
    return KIVWallPost().findBoardsFromProviders(ISocialWallPost::kFirstProvider, kBoardFilter);
}

void GameLevelUpgradeHost::postToBoard(const Post& post)
{
    // Filled by position, so the order matters; post.body is not sent to the board.
    KIVWallPost().postToBoardWithPostInfo({ post.linkBody, post.linkURL, post.linkTitle, post.imageURL, post.board });
}

void GameLevelUpgradeHost::showSocialPopup(const Value& data)
{
    if (auto views = ViewManager::sharedInstance())
        views->showSocialPopup(data);
}

void GameLevelUpgradeHost::showPostPreview(const Post& post, const std::string& linkTitle)
{
    SocialPostPreviewPopup::Post preview;
    preview.body = post.body;
    // The title comes from the argument, and post.linkTitle is left unused here.
    preview.linkTitle = linkTitle;
    preview.linkURL = post.linkURL;
    preview.imageURL = post.imageURL;
    preview.linkBody = post.linkBody;
    if (auto views = ViewManager::sharedInstance())
        SocialPostPreviewPopup::showPostPreviewWithBody(*views, preview);
}

} // namespace tessaly
