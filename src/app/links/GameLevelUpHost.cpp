/*
 * Sends the garden's picture to the first social provider and the new level to the analytics
 * reporter; each step is skipped when the screen, snapshot or reporter it needs is missing.
 */
#include "app/links/GameLevelUpHost.h"

#include "BITracker/VezBIHelper.h"
#include "app/IMainScreen.h"
#include "hog/play/ISocialWallPost.h"
#include "server/Logger/TraceLog.h"
#include "social/network/KIV.h"
#include "ui/Image.h"

namespace tessaly {

void GameLevelUpHost::uploadGardenImage()
{
    auto screen = m_screen.lock();
    if (!screen)
        return;
    auto snapshot = screen->getGardenImage();
    if (!snapshot) {
        TRACE_LINE(kTraceWarn, "the level photo is not uploaded: {}", snapshot.error());
        return;
    }
    // The pixels are moved into the image, so the snapshot's rgba must not be read after this.
    KIV::sharedInstance().uploadImage(
        Image::fromPixels({ snapshot->width, snapshot->height, std::move(snapshot->rgba) }),
        ISocialWallPost::kFirstProvider, std::nullopt);
}

void GameLevelUpHost::updateUserLevel(int level)
{
    // One reporter for this report; none without a network.
    if (auto reporter = VezBIHelper::create())
        reporter->updateUserLevel(level);
}

} // namespace tessaly
