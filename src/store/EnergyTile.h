#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/SharedNames.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "store/CostVO.h"
#include "ui/LayoutOwner.h"

#include <functional>
#include <memory>
#include <optional>

namespace tessaly {

class Button;
class ImageView;
class Label;
class View;
class ViewManager;

// One energy offer: a pack of energy bought for gold (the energy popup's tiles) or the use of one
// energy can (the tile the building drawer shows at the head of its inventory when the player owns
// cans). Whoever dresses the tile sets its mode; a tile without one does nothing when tapped.
class EnergyTile : public LayoutOwner, public ActionManagerDelegate, public std::enable_shared_from_this<EnergyTile> {
public:
    static constexpr const char* kLayoutName = "EnergyTile";
    static constexpr const char* kPanelName = "EnergyTile";
    static constexpr const char* kBuySound = "BuyGoldCoin";
    static constexpr const char* kButtonImage = "btn_green24x24.png";
    static constexpr const char* kSource = "energy_popup";
    static constexpr int kGoldPurchaseActionId = 10001;
    static constexpr int kCanActionId = 10002;
    static constexpr int kBlockingOverlayTag = 100100;

    enum class Mode { None, Gold, Can };

    EnergyTile();
    // A tile over its layout with the can's defaults; none (traced) when the layout cannot be loaded.
    // Its popups, overlay and sounds go through the view manager of the screen it stands in.
    static std::shared_ptr<EnergyTile> initWithNibName(std::weak_ptr<ViewManager> views);

    // Makes the tile the offer of that row.
    void updateData(const EnergyCostVO& row);
    void buyMoreButtonPressed();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    // Every failure is claimed: the tile undoes its blocking and shows nothing.
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    Mode mode = Mode::None;
    // The drawer's reload when the last can is used (the can tile leaves the inventory).
    std::function<void()> onLastCanUsed;

    std::shared_ptr<View> view;
    std::shared_ptr<Button> buyButton;
    std::shared_ptr<Label> buyButtonLabel, amountLabel, energyCountLabel;
    std::shared_ptr<ImageView> currencyImageView, energyIconImageView;
    std::optional<EnergyCostVO> energyCostVO;

private:
    void buyWithGold();
    void useCan();
    void endGoldPurchase();
    void setButtonTouches(bool on);

    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
