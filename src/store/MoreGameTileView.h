#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/basegrid/BaseTileView.h"
#include "store/XPromoOfferVO.h"
#include "ui/LayoutOwner.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessaly {

class Button;
class ImageView;
class Label;
class ServerSession;
class UrlTask;

// One tile of the "more games" strip: the promoted game's picture (downloaded, the layout's until
// it arrives), its name and the reward it promises in gold or silver. A tap reports the click to
// analytics and the server and opens the game's address without waiting for the server (or
// says that it cannot).
class MoreGameTileView : public BaseTileView,
                         public LayoutOwner,
                         public ActionManagerDelegate,
                         public std::enable_shared_from_this<MoreGameTileView> {
public:
    static constexpr const char* kLayoutName = "MoreGameTile";
    static constexpr const char* kTrackContext = "moregames";
    static constexpr const char* kTrackAction = "tap_xpromo";
    static constexpr int kClickActionId = 12313;
    // The text shown when the game's address cannot be opened here.
    static constexpr const char* kCannotOpenKey = "cannot_open";
    static constexpr double kPictureTimeoutSeconds = 60;
    // A tile's picture is a thumbnail: a body past this is not read further.
    static constexpr std::size_t kMaxPictureBytes = std::size_t { 4 } << 20;

    // A tap reports the click through that server session's actions (the innermost open one's
    // without it).
    static std::shared_ptr<MoreGameTileView> initWithData(
        const XPromoOfferVO& offer, std::weak_ptr<ServerSession> server = {});
    ~MoreGameTileView() override;

    void laoadTileData();
    void adButtonPressed();
    void loadImageFromURL(const std::string& address);
    void executionCompletedWithActionId(int, const Value&) override { }

    std::string cellIdentifier() const override { return "ads"; }

    XPromoOfferVO data;
    std::shared_ptr<ImageView> thumbnail, titleImage, goldIcon, silverIcon;
    std::shared_ptr<Label> nameText, goldText;
    std::shared_ptr<Button> adButton;
    std::shared_ptr<View> wallpaper;
    std::shared_ptr<UrlTask> urlConnection;
    std::vector<std::uint8_t> imageData;

private:
    MoreGameTileView();
    void connectionDidFinishLoading();
    void dropConnection();

    std::weak_ptr<ServerSession> m_server;
};

} // namespace tessaly
