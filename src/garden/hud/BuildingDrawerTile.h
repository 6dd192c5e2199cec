#pragma once

#include "audio/SoundNames.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "shell/SharedNames.h"
#include "shell/basegrid/FlippingTileView.h"
#include "shell/popups/GenericPopUp.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class Button;
class DecorationVO;
class ImageView;
class Label;
class View;
class IBuildingDrawerHost;
class ServerSession;
class ViewManager;

// One card of the building drawer's strip: a front (picture, title, experience, build time, price
// or lock) and a back (reputation, description, size or lock) that flips over, with buy buttons
// on both faces. It decides what a definition shows for each lock (player level, neighbours,
// wonder ownership) and starts the purchase: a stored piece goes back to the garden, an expansion
// is bought at once, anything else goes to the edit-mode machine, which buys on confirmation.
class BuildingDrawerTile : public FlippingTileView,
                           public ActionManagerDelegate,
                           public std::enable_shared_from_this<BuildingDrawerTile> {
public:
    static constexpr const char* kLayoutName = "BuildTile";
    static constexpr const char* kDrawerTexts = "BuildDrawer";
    static constexpr const char* kCellIdentifier = "BuildingTile";
    static constexpr int kPurchaseOverlayTag = 1227351;
    static constexpr double kDeferSeconds = 0.1;
    static constexpr int kExpansionPurchaseId = 1000;
    static constexpr const char* kBuyButtonImage = "btn_green24x24.png";
    static constexpr const char* kExpansionBackground = "image_expand_small_tile.png";
    static constexpr const char* kFeaturedBackground = "bg_image_viewer_featured_front.png";
    static constexpr const char* kExpansionBoughtImage = "img_expand.png";
    static constexpr int kTutorialBuyStep = 21;
    static constexpr int kKindWonder = wireNumber(DecorationKind::Wonder);
    static constexpr int kKindExpansion = wireNumber(DecorationKind::Expansion);
    static constexpr int kKindPath = wireNumber(DecorationKind::Path);
    static constexpr int kKindBuilding = wireNumber(DecorationKind::Building);

    BuildingDrawerTile();
    ~BuildingDrawerTile() override;

    // A tile over its layout showing the definition; none (traced "Failed to load view") when the
    // layout cannot be loaded. Its overlays and popups go through the drawer's view manager.
    // The drawer's host is the tile's way to the rest of the game.
    static std::shared_ptr<BuildingDrawerTile> initWithDecorationInfo(std::shared_ptr<DecorationVO> definition,
        std::weak_ptr<ViewManager> views, std::weak_ptr<IBuildingDrawerHost> host);

    void loadTileDataWithNumberOfInstances(const std::optional<std::string>& count);
    void loadTileData() override;
    void loadTileImage();
    void configureBackTile();
    void buyButtonTouched();
    void buyButtonTapped();
    void useButtonTouched();
    std::string cellIdentifier() const override { return kCellIdentifier; }
    static std::string getTimeFormat(std::int64_t seconds);

    // The drawer dresses an inventory tile for use: its buttons then place the stored piece.
    void dressForInventory(const std::string& caption, const std::string& countText);
    bool isDressedForInventory() const { return m_inventoryUse; }
    // The thumbnail key loadTileImage streams.
    std::string thumbnailKey() const;

    // ActionManagerDelegate: the expansion purchase's reply (1000).
    void executionCompletedWithActionId(int actionId, const Value& reply) override;
    bool executionFailedWithActionId(int actionId, const Value& failure) override;

    int tileIndex = 0;
    std::shared_ptr<DecorationVO> decorationVO;
    int kind = 0;
    int m_currentLevel = 0;

    std::shared_ptr<View> fTileWonderLockView, fTileLockView, bTileWonderLockView;
    std::shared_ptr<Label> numberOfSameEntityLabel, fTileTitle, fTileXpText, fTileClockText, fTileBuyLabel,
        fTileCostText, fTileLockText, fTileWonderLockText, bTileRepText, bTileDesText, bTileEngText, bTileEngRefText,
        bTileBuyLabel, bTileExpText, bTileGridText, bTileWonderLockText, m_currentLevelText;
    std::shared_ptr<ImageView> fTileWonderLockIcon, fTileXpIcon, fTileClockIcon, fTileCoinIcon, fTileGoldIcon,
        fTileThumbnail, fTileThumbBackground, bTileRepIcon, bTileEngRefIcon, bTileEngIcon, bTileExpIcon;
    std::shared_ptr<Button> fTileBuyButton, fTileInfoButton, bTileBackButton, bTileBuyButton, bTileUseButton;

private:
    std::weak_ptr<ViewManager> m_views;
    std::weak_ptr<IBuildingDrawerHost> m_host;
    // The game's server session, through the view manager the tile draws on.
    ServerSession& server() const;
    // The back of an expansion shows no description.
    void showFace(bool front) override;
    void initializeView();
    void setBuyControlsShown(bool front, bool back);
    void setBuyButtonsEnabled(bool on);
    void expansionBought(const Value& reply);

    bool m_inventoryUse = false;
    // Kept alive while an expansion purchase waits for its reply.
    std::shared_ptr<BuildingDrawerTile> m_buying;
};

} // namespace tessaly
