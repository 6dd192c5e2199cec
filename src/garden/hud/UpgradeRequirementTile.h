#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/SharedNames.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class Button;
class DecorationVO;
class ImageView;
class Label;
class UpgradeRequirementVO;
class ServerSession;
class ViewManager;

// One material line of the upgrade popup: held and needed, and the ways to the missing units
// (one unit bought with silver or gold, or asked of neighbours; time crystals from their own
// popup).
class UpgradeRequirementTile : public ViewController, public ActionManagerDelegate {
public:
    static constexpr const char* kLayoutName = "UpgradeRequirementTile";
    static constexpr const char* kTextClass = "UpgradeBuildingPopup";
    static constexpr const char* kThumbFormat = "Buildings/%s/thumb.png";
    static constexpr int kBuySilverActionId = 10099;
    static constexpr int kBuyGoldActionId = 10098;
    static constexpr int kPurchaseOverlayTag = 10010;
    static constexpr double kFillWidth = 60;
    static constexpr const char* kMaterialGiftPopup = "MaterialGiftPopup";

    // The tile's popups, overlay and picture go through the view manager of its popup.
    explicit UpgradeRequirementTile(std::weak_ptr<ViewManager> views);
    // Computes holdings and cost; false when the layout cannot be loaded.
    bool initWithRequirement(std::shared_ptr<UpgradeRequirementVO> requirement);
    void loadTileData();

    void buySilverOrAskedButtonPressed();
    void buyGoldButtonPressed();
    void askFriendsButtonPressed();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // The "not enough" popup of gold (true) or silver, on the view manager.
    static void showNotEnough(const std::shared_ptr<ViewManager>& views, bool gold);

    std::shared_ptr<Label> title, countLabel, buySilverLabel, buyGoldLabel, completeLabel, m_askFriendsLabel;
    std::shared_ptr<ImageView> materialImageView, silverIconImageView, goldIconImageView, progressFill;
    std::shared_ptr<Button> buySilverButton, buyGoldButton, m_askFriendsButton;
    std::shared_ptr<DecorationVO> m_materialDecoration;
    std::shared_ptr<UpgradeRequirementVO> m_requirement;
    std::int32_t m_purchaseCost = 0;
    std::int32_t m_materialAvailableCount = 0;
    bool is_TimeCrystal = false;

private:
    void buyOne(bool gold);
    void removePurchaseOverlay();

    std::weak_ptr<ViewManager> m_views;
    // The game's server session, through the view manager the tile draws on.
    ServerSession& server() const;
};

} // namespace tessaly
