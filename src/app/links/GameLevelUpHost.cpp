#include "app/links/GameLevelUpHost.h"

#include "BITracker/VezBIHelper.h"
#include "app/GameViewController.h"
#include "app/links/GamePostSupport.h"
#include "app/links/GardenWorld.h"
#include "hog/play/ISocialWallPost.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIV.h"
#include "ui/Image.h"

namespace tessaly {

namespace {

constexpr int kLevelUpBoardFilter = 1;

GamePostSupport::SharedPost levelUpSharedPost(const ILevelUpHost::Post& post)
{
    GamePostSupport::SharedPost shared { std::nullopt, post.linkBody, post.linkURL, post.linkTitle, post.imageURL,
        post.board };
    // An empty body leaves the preview its own.
    if (!post.body.empty())
        shared.body = post.body;
    return shared;
}

} // namespace

GameLevelUpHost::GameLevelUpHost(std::function<World*()> world)
    : m_world(std::move(world))
{
}

World* GameLevelUpHost::world() const
{
    return m_world ? m_world() : GardenWorld::shared();
}

std::string GameLevelUpHost::decideWhichUrl(const std::string& key) const
{
    return GamePostSupport::decideWhichUrl(world(), key);
}

bool GameLevelUpHost::isSocialLoggedIn()
{
    return GamePostSupport::isFirstProviderLoggedIn();
}

std::vector<Value> GameLevelUpHost::findBoards()
{
    return GamePostSupport::firstProviderBoards(kLevelUpBoardFilter);
}

void GameLevelUpHost::postToBoard(const Post& post)
{
    GamePostSupport::postToBoard(levelUpSharedPost(post));
}

void GameLevelUpHost::uploadGardenImage()
{
    auto controller = GameViewController::sharedInstance();
    if (!controller)
        return;
    auto snapshot = controller->getGardenImage();
    if (!snapshot) {
        TRACE_LINE(kTraceWarn, "the level photo is not uploaded: {}", snapshot.error());
        return;
    }
    KIV::sharedInstance().uploadImage(
        Image::fromPixels({ snapshot->width, snapshot->height, std::move(snapshot->rgba) }),
        ISocialWallPost::kFirstProvider, std::nullopt);
}

void GameLevelUpHost::showPostPreview(const Post& post, const std::string& linkTitle)
{
    GamePostSupport::showPostPreview(levelUpSharedPost(post), linkTitle);
}

void GameLevelUpHost::updateUserLevel(int level)
{
    // One reporter for this report; none without a network.
    if (auto reporter = VezBIHelper::create())
        reporter->updateUserLevel(level);
}

} // namespace tessaly
