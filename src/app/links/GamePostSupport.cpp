/*
 * Stateless helpers that carry a popup's shared post to the social facade and to the preview
 * popup. Each facade call builds its own KIVWallPost, so nothing is kept here between a login
 * check, a board query and a post. The address lookup and the preview both tolerate a missing
 * manager behind them.
 */
#include "app/links/GamePostSupport.h"

#include "AssetManager/ResourceStreamManager.h"
#include "app/links/KIVWallPost.h"
#include "isoEngine/World.h"
#include "shell/ViewManager.h"
#include "social/SocialPostPreviewPopup.h"

namespace tessaly::GamePostSupport {

std::string decideWhichUrl(World* world, const std::string& key)
{
    ResourceStreamManager* streams = world ? world->getResourceManager() : nullptr;
    return streams ? streams->decideWhichUrl(key) : key;
}

bool isFirstProviderLoggedIn()
{
    return KIVWallPost().isLoggedInToFirstProvider();
}

std::vector<Value> firstProviderBoards(int filter)
{
    return KIVWallPost().findBoardsFromProviders(ISocialWallPost::kFirstProvider, filter);
}

void postToBoard(const SharedPost& post)
{
    // The braces fill the post info by position: link text, address, title, picture, board. The
    // optional body is not sent; it goes only to the preview.
    KIVWallPost().postToBoardWithPostInfo({ post.linkBody, post.linkURL, post.linkTitle, post.imageURL, post.board });
}

void showPostPreview(const SharedPost& post, const std::string& linkTitle)
{
    SocialPostPreviewPopup::Post preview;
    preview.body = post.body;
    preview.linkTitle = linkTitle;
    preview.linkURL = post.linkURL;
    preview.imageURL = post.imageURL;
    preview.linkBody = post.linkBody;
    // Without a view manager the filled preview is simply dropped.
    if (auto views = ViewManager::sharedInstance())
        SocialPostPreviewPopup::showPostPreviewWithBody(*views, preview);
}

} // namespace tessaly::GamePostSupport
