/*
 * Supplies the social manager with game data it cannot reach itself. The garden picture takes the
 * longest path: raw pixels from the screen, then an image, then PNG bytes. The other calls forward
 * to the bars, the placement host and the net controller.
 */
#include "app/links/GameSocialManagerHost.h"

#include "app/IMainScreen.h"
#include "app/links/GamePlacementHost.h"
#include "app/links/GardenBars.h"
#include "server/Logger/TraceLog.h"
#include "server/NetController/NetController.h"
#include "ui/Image.h"

namespace tessaly {

void GameSocialManagerHost::updateMessageCountInBottomHud()
{
    GardenBars::updateMessageCountInBottomHud();
}

// Empty bytes mean no picture: silently when the screen is gone, after a warning when the capture
// or the encoding fails.
std::vector<std::uint8_t> GameSocialManagerHost::gardenImagePng()
{
    auto screen = m_screen.lock();
    if (!screen)
        return {};
    auto snapshot = screen->getGardenImage();
    if (!snapshot) {
        TRACE_LINE(kTraceWarn, "no garden picture for the invitation: {}", snapshot.error());
        return {};
    }
    // The pixels are moved into the image, so the snapshot's rgba must not be read after this.
    auto picture = Image::fromPixels({ snapshot->width, snapshot->height, std::move(snapshot->rgba) });
    auto png = picture->pngData();
    if (!png) {
        TRACE_LINE(kTraceWarn, "garden picture not encoded: {}", png.error());
        return {};
    }
    // Moved explicitly, since returning the dereferenced result would copy the bytes.
    return std::move(*png);
}

std::string GameSocialManagerHost::decideWhichUrl(const std::string& resourceKey)
{
    return GamePlacementHost().decideWhichUrl(resourceKey);
}

} // namespace tessaly

namespace tessaly {

std::string GameSocialManagerHost::facebookAppId()
{
    // Without a net controller the id is empty text.
    auto net = NetController::instance();
    return net ? net->getFacebookAppId() : std::string();
}

} // namespace tessaly
