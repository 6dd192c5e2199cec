/*
 * Draws one neighbour of the picker grid and lets a tap pick or unpick it. The state lives in the
 * NeighborTileData record, not in the view: laoadTileData derives the pictures and marks from it,
 * and tileSelected changes it, redraws and then tells observers.
 */
#include "social/NeighborTileView.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "shell/LayoutRoot.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

constexpr const char* kNeighborAvatarFormat = "avatar64x64_{}.png";
constexpr const char* kNeighborDefaultAvatar = "default_user.png";
constexpr const char* kUsedAvatar = "avatar120x120_caesar.png";
constexpr const char* kUsedCheck = "check.png";
constexpr const char* kPickedCheck = "gift_check.png";

} // namespace

NeighborTileView::NeighborTileView()
{
    outlet("nameLabel", nameLabel);
    outlet("avatarImage", avatarImage);
    outlet("backgroundImage", backgroundImage);
    outlet("checkMark", checkMark);
    outlet("usedImage", usedImage);
    outlet("tapButton", tapButton);
    action("tileSelected:", [this](Control&) { tileSelected(); });
    auto loadedRoot = loadLayoutRoot(kClassName, *this);
    if (!loadedRoot) {
        // Without a layout no view is set, and laoadTileData tests for that before it touches any
        // outlet.
        return;
    }
    setView(loadedRoot);
    checkMark->setHidden(true);
    usedImage->setHidden(true);
}

std::shared_ptr<NeighborTileData> NeighborTileView::record() const
{
    return data().recordAs<NeighborTileData>();
}

void NeighborTileView::laoadTileData()
{
    auto tile = record();
    if (!tile || !view())
        return;
    // For an unused tile, avatar 7 gives "avatar64x64_7.png", while 0 or less gives the default
    // picture.
    nameLabel->setText(tile->name);
    // A used tile shows the sent check over the receiver's avatar; any other its own picture.
    avatarImage->setImage(Image::namedUncached(tile->used ? std::string(kUsedAvatar)
            : tile->avatar > 0                            ? fmt::format(kNeighborAvatarFormat, tile->avatar)
                                                          : std::string(kNeighborDefaultAvatar)));
    // used wins over selected: a tile with both set is not highlighted and shows the used check,
    // not the picked one.
    const bool picked = tile->selected && !tile->used;
    backgroundImage->setHighlighted(picked);
    checkMark->setImage(Image::namedUncached(tile->used ? kUsedCheck : kPickedCheck));
    checkMark->setHidden(!picked && !tile->used);
    usedImage->setHidden(!tile->used);
}

void NeighborTileView::tileSelected()
{
    auto tile = record();
    if (!tile || tile->used)
        return;
    // The record is flipped and redrawn before the post, so an observer reading it sees the new
    // state.
    tile->selected = !tile->selected;
    laoadTileData();
    NotificationCenter::defaultCenter().post(
        kSelectedNotification, nullptr, Value::dictionary({ { "object", data() } }));
}

} // namespace tessaly
