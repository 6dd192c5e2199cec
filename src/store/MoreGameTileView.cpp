/*
 * Builds a view for one offer from a layout, fills it and gathers its picture piece by piece.
 * initWithData loads the layout, stores the offer and then fills the tile, which starts the
 * download; bytes collect in imageData until the connection finishes and the whole body is
 * decoded. urlConnection and imageData belong together and are emptied together when a download
 * ends, fails, grows too large or is replaced. The tile must be owned by a shared_ptr, because the
 * download handlers and the click report take their pointers from it.
 */
#include "store/MoreGameTileView.h"

#include "BITracker/TrackerWrapper.h"
#include "foundation/StringUtils.h"
#include "foundation/UrlSession.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/Utils.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "store/XPromoGetOffersAction.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "window/Application.h"

#include <string>

namespace tessaly {

// Binds the layout's part names to the fields, so it has to run before LayoutLoader::load looks
// them up. A failed load can leave fields null, which is why the methods test them before use.
MoreGameTileView::MoreGameTileView()
{
    outlet("view", [this](const std::shared_ptr<View>& v) {
        setView(v);
        return true;
    });
    outlet("thumbnail", thumbnail);
    outlet("titleImage", titleImage);
    outlet("goldIcon", goldIcon);
    outlet("silverIcon", silverIcon);
    outlet("nameText", nameText);
    outlet("goldText", goldText);
    outlet("adButton", adButton);
    outlet("wallpaper", wallpaper);
    action("adButtonPressed:", [this](Control&) { adButtonPressed(); });
}

// A download still running is stopped with the tile. Its handlers hold weak pointers, so they do
// not keep the tile alive until the download ends.
MoreGameTileView::~MoreGameTileView()
{
    if (urlConnection)
        urlConnection->cancel();
}

std::shared_ptr<MoreGameTileView> MoreGameTileView::initWithData(
    const XPromoOfferVO& offer, std::weak_ptr<ServerSession> server)
{
    // The constructor is private, so make_shared cannot reach it. The shared_ptr has to exist
    // before laoadTileData runs, since the download takes weak_from_this() and would otherwise get
    // an empty pointer.
    std::shared_ptr<MoreGameTileView> tile(new MoreGameTileView());
    tile->m_server = std::move(server);
    auto loaded = LayoutLoader::load(kLayoutName, *tile);
    if (!loaded || !tile->view()) {
        // A tile without its layout still shows its texts and answers its button.
        TRACE_LINE(kTraceErr, "layout {}: {}", kLayoutName, loaded ? "no view" : loaded.error());
        // The size matters: the strip takes its row length and its centring from the tile view's
        // width, here 300.
        tile->setView(std::make_shared<View>(Rect(0, 0, 300, 400)));
    }
    tile->data = offer;
    ViewManager::setCustomFont(*tile->view());
    tile->laoadTileData();
    return tile;
}

void MoreGameTileView::laoadTileData()
{
    // Any reward type other than gold counts as silver, so the two icons are never both shown.
    const bool gold = data.reward_type == XPromoOfferVO::kGoldReward;
    if (goldIcon)
        goldIcon->setHidden(!gold);
    if (silverIcon)
        silverIcon->setHidden(gold);
    if (nameText)
        nameText->setText(UITextManager::crossPromotedGameTitle(data.game_id, data.game_title));
    if (goldText) {
        // The store's words hold "%count%" where the reward goes; without them the English line.
        const std::string reward = Utils::localUIText("reward", kLayoutName, "");
        // With a reward of 50, "Win %count%!" becomes "Win 50!". A text without the marker, the
        // empty default included, gives "Get 50".
        const std::string count = std::to_string(data.reward_value);
        goldText->setText(
            reward.find("%count%") == std::string::npos ? "Get " + count : replaceAll(reward, "%count%", count));
    }
    loadImageFromURL(data.image_url);
}

// Cancels a running download and forgets its bytes, so the next download starts from an empty
// buffer.
void MoreGameTileView::dropConnection()
{
    if (urlConnection)
        urlConnection->cancel();
    urlConnection.reset();
    imageData.clear();
}

void MoreGameTileView::loadImageFromURL(const std::string& address)
{
    // Comes before the test for an empty address, so that loading "" still ends an earlier
    // download. Without it, the pieces of two pictures would be joined in one buffer.
    dropConnection();
    if (address.empty())
        return;
    UrlRequest request(address);
    request.timeoutSeconds = kPictureTimeoutSeconds;
    // The tile owns the task and the task owns the handlers; a shared pointer here would close the
    // circle and keep the tile alive.
    std::weak_ptr<MoreGameTileView> weak = weak_from_this();
    UrlTaskHandlers handlers;
    handlers.onData = [weak](std::span<const std::uint8_t> bytes) {
        auto tile = weak.lock();
        if (!tile)
            return;
        // The test comes before the bytes are added, so the buffer never passes 4 << 20 = 4194304
        // bytes. With 4194300 held, a piece of 4 bytes is kept and one of 5 ends the download.
        if (tile->imageData.size() + bytes.size() > kMaxPictureBytes) {
            // The layout's picture stays, as when the picture cannot be loaded.
            TRACE_LINE(kTraceWarn, "tile picture {} is larger than {} bytes; it is not read further",
                tile->data.image_url, kMaxPictureBytes);
            tile->dropConnection();
            return;
        }
        tile->imageData.insert(tile->imageData.end(), bytes.begin(), bytes.end());
    };
    handlers.onFinish = [weak] {
        if (auto tile = weak.lock())
            tile->connectionDidFinishLoading();
    };
    handlers.onFailure = [weak](const UrlError&) {
        // The layout's picture stays; there is no second try.
        if (auto tile = weak.lock()) {
            TRACE_LINE(kTraceWarn, "tile picture {} could not be loaded", tile->data.image_url);
            // The download is already over, so it is let go without a cancel.
            tile->urlConnection.reset();
            tile->imageData.clear();
        }
    };
    urlConnection = UrlSession::shared().start(std::move(request), std::move(handlers));
}

// Decodes the body only when it is whole. Bytes that give no picture leave the thumbnail as the
// layout set it, and in both cases the task and the buffer are released.
void MoreGameTileView::connectionDidFinishLoading()
{
    auto picture = Image::fromData(imageData);
    if (picture && *picture && thumbnail) {
        thumbnail->setImage(*picture);
        thumbnail->setNeedsLayout();
    } else {
        TRACE_LINE(kTraceWarn, "tile picture {} is not a picture", data.image_url);
    }
    urlConnection.reset();
    imageData.clear();
}

void MoreGameTileView::adButtonPressed()
{
    TRACE_SCOPE(kTraceInfo, "game {}", data.game_id);
    // Analytics gets the game's id as decimal text, not its title.
    const std::string name = std::to_string(data.game_id);
    TrackerWrapper::sharedInstance().trackGameActionWithContext(kTrackContext, kTrackAction, true, name, true);
    // The tile passes itself as the delegate, but its completion handler is empty, so nothing
    // below depends on the server's answer.
    ServerSession::of(m_server).actions()->execute<XPromoClickedAction>(
        kClickActionId, shared_from_this(), { .gameId = data.game_id });
    // The game opens outside (the desktop's browser in a window). Where it cannot, the player is
    // told so rather than left tapping a button that does nothing.
    if (data.game_url.empty() || !Application::shared().openURL(data.game_url)) {
        // An empty address gets here without openURL being asked, since the test stops at its
        // first half.
        TRACE_LINE(kTraceWarn, "game {}: its address could not be opened", data.game_id);
        ViewManager::sharedInstance()->showErrorMessagePopup(
            Utils::localUIText(kCannotOpenKey, kLayoutName, kCannotOpenKey));
    }
}

} // namespace tessaly
