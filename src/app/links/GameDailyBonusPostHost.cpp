/*
 * Carries the daily bonus's sharing requests to GamePostSupport, turning each post into the shared
 * form on the way. Addresses are decided with the world that world() picks, while login and boards
 * concern the first provider.
 */
#include "app/links/GameDailyBonusPostHost.h"

#include "app/links/GamePostSupport.h"
#include "app/links/GardenWorld.h"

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
    // A callback that is set wins even if it returns null; the shared garden world is used only
    // without one.
    return m_world ? m_world() : GardenWorld::shared();
}

std::string GameDailyBonusPostHost::decideWhichUrl(const std::string& key) const
{
    return GamePostSupport::decideWhichUrl(world(), key);
}

bool GameDailyBonusPostHost::isSocialLoggedIn()
{
    return GamePostSupport::isFirstProviderLoggedIn();
}

std::vector<Value> GameDailyBonusPostHost::findBoards()
{
    return GamePostSupport::firstProviderBoards(kDailyBonusBoardFilter);
}

namespace {

GamePostSupport::SharedPost dailyBonusPost(const GameDailyBonusPostHost::Post& post)
{
    // Filled by position, so the order must follow SharedPost's fields, the body ahead of the
    // link's text.
    return { post.body, post.linkBody, post.linkURL, post.linkTitle, post.imageURL, post.board };
}

} // namespace

void GameDailyBonusPostHost::postToBoard(const Post& post)
{
    GamePostSupport::postToBoard(dailyBonusPost(post));
}

void GameDailyBonusPostHost::showPostPreview(const Post& post, const std::string& linkTitle)
{
    GamePostSupport::showPostPreview(dailyBonusPost(post), linkTitle);
}

} // namespace tessaly
