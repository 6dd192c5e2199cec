#pragma once

#include "audio/SoundNames.h"
#include "server/WireKinds.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/SharedNames.h"
#include "shell/basegrid/FlippingTileView.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "shell/popups/SentToInventory.h"
#include "store/NewsPaperManager.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class DecorationVO;
class ImageView;
class Label;
class MissionVO;
class View;
class ViewManager;

// A featured item of the newspaper: a two-sided card. The front shows the picture, title,
// experience, build time, gold price and the buy button under a turning star; the back the
// description and the reputation. A decoration flips and is bought into the inventory; a premium
// scene opens its unlock popup from the info button and is unlocked for gold. The decoration
// card also serves as a reward row elsewhere.
class FeatureTile : public FlippingTileView,
                    public ActionManagerDelegate,
                    public std::enable_shared_from_this<FeatureTile> {
public:
    static constexpr const char* kLayoutName = "FeatureTile";
    static constexpr const char* kPanelName = "FeatureTile";
    static constexpr const char* kCellIdentifier = "BuildingTile";
    static constexpr const char* kButtonImage = "btn_green24x24.png";
    static constexpr const char* kDecorationSource = "newspaper_deco_premium";
    static constexpr const char* kSceneSource = names::kPremiumSceneSource;
    static constexpr int kOverlayTag = 1123581113;
    static constexpr int kDecorationActionId = 1;
    static constexpr int kSceneActionId = 6;
    static constexpr int kKindScene = wireNumber(FeaturedItemKind::Scene);
    static constexpr int kKindDecoration = wireNumber(FeaturedItemKind::Decoration);

    // A card over its layout; none, traced, when the layout has no view. Its popups, overlay and
    // sounds go through the view manager of the popup it stands in.
    static std::shared_ptr<FeatureTile> initWithMissionInfo(
        std::shared_ptr<MissionVO> mission, std::weak_ptr<ViewManager> views);
    static std::shared_ptr<FeatureTile> initWithDecorationInfo(
        std::shared_ptr<DecorationVO> decoration, std::weak_ptr<ViewManager> views);

    std::string cellIdentifier() const override { return kCellIdentifier; }
    // Fills the card once; later displays only restart the star.
    void loadTileData() override;
    void configureBackTile();
    // A premium scene opens its unlock popup instead of turning over.
    void flipTile() override;
    void buyButtonTouched();
    void executionCompletedWithActionId(int actionId, const Value& object) override;
    // Not claimed: the overlay goes and the data manager acts on the error record.
    bool executionFailedWithActionId(int actionId, const Value& object) override;
    static std::string getTimeFormat(std::int64_t seconds);

    int kind = 0;
    std::shared_ptr<MissionVO> missionVO;
    std::shared_ptr<DecorationVO> decorationVO;

    std::shared_ptr<Label> fTileTitle, fTileXpText, fTileClockText, fTileCostText, fTileBuyButtonLabel;
    std::shared_ptr<ImageView> fTileXpIcon, fTileClockIcon, fTileCoinIcon, fTileGoldIcon, fTileThumbnail,
        fTileSceneThumbnail, fTileThumbBackground;
    std::shared_ptr<Button> fTileBuyButton, fTileInfoButton;
    std::shared_ptr<Label> bTileDesText, bTileRepText, bTileBuyButtonLabel;
    std::shared_ptr<ImageView> bTileRepIcon;
    std::shared_ptr<Button> bTileBackButton, bTileBuyButton;

private:
    FeatureTile();
    static std::shared_ptr<FeatureTile> initializeView(std::weak_ptr<ViewManager> views);
    void buy();
    void removeOverlay();
    // NotEnoughGoldSilverPopUp's currency type.
    void showShortage(int type);

    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
