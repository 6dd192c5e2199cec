/*
 * Translates between the wall-post interface's plain values and the board and post types of KIV.
 */
#include "app/links/KIVWallPost.h"

#include "server/Logger/TraceLog.h"
#include "social/network/KIV.h"
#include "social/network/KIVBoard.h"
#include "social/network/KIVPostInfo.h"

namespace tessaly {

int KIVWallPost::isLoggedInToProviders(int providerMask)
{
    return KIV::sharedInstance().isLoggedInToProviders(providerMask);
}

std::vector<Value> KIVWallPost::findBoardsFromProviders(int providerMask, int filter)
{
    std::vector<Value> boards;
    // Boards leave as Values, so callers need no KIV type; postToBoardWithPostInfo() turns the
    // chosen one back with KIVBoard::from().
    for (const auto& board : KIV::sharedInstance().findBoardsFromProviders(providerMask, filter, nullptr))
        boards.push_back(KIVBoard::toValue(board));
    return boards;
}

void KIVWallPost::postToBoardWithPostInfo(const WallPostInfo& post)
{
    // Shared ownership means the post can outlive this call, which returns without waiting for the
    // answer.
    auto info = std::make_shared<KIVPostInfo>();
    info->linkBody = post.linkBody;
    info->linkURL = post.linkURL;
    info->linkTitle = post.linkTitle;
    info->imageURL = post.imageURL;
    info->board = KIVBoard::from(post.board);
    // The answer is not awaited; a post that asks nobody (no board) is only traced.
    if (!KIV::sharedInstance().postToBoardWithPostInfo(info))
        TRACE_LINE(kTraceInfo, "wall post not sent: no board of a provider that can post");
}

} // namespace tessaly
