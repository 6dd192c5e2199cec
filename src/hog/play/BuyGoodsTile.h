#pragma once

#include "server/player/HOGShopBuyItemDataAction.h"
#include "shell/popups/NotEnoughGoldSilverPopUp.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>

namespace tessaly {

class BasePanel;
class Button;
class ImageView;
class Label;
class ViewManager;

// One hint pack in the hint shop: its icon, uses, price and premium marker, and the buy button.
class BuyGoodsTile : public ViewController {
public:
    static constexpr const char* kLayoutName = "BuyGoodsTile";
    static constexpr int kBuyActionId = 100011;
    static constexpr const char* kSource = "hints_popup";

    BuyGoodsTile();

    // A filled tile; none (traced) when its layout cannot be loaded. Its shortage popup and
    // purchase go through the view manager of the shop it stands in.
    static std::shared_ptr<BuyGoodsTile> initWithKind(int kind, std::int32_t cost, std::int32_t quantity,
        bool isPremium, std::int32_t hintId, std::weak_ptr<ViewManager> views);
    void loadTileDataWithKind(int kind, std::int32_t cost, std::int32_t quantity, bool isPremium, std::int32_t hintId);
    void buyButtonTouched();

    // The purchase's reply is answered by a small keeper that lives until the reply (success:
    // close the shop that started it and refresh the running play's hints; failure: close it
    // and claim the failure), so no reply reaches a released tile.

    int m_Kind = 0;
    std::int32_t m_Cost = 0;
    std::int32_t m_Quantity = 0;
    std::int32_t hintId = 0;
    std::shared_ptr<ImageView> itemIcon, tileSpecialView, tileBackView, goldIconView, coinIconView;
    std::shared_ptr<Label> tileTitle, costText;
    std::shared_ptr<Button> buyButton;

private:
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
