#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/player/HOGShopBuyItemDataAction.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class Label;
class SKProduct_Coder;
class ServerSession;
class View;

// One row of the store panel: a buy tile selling one gold product for money, or an exchange tile
// trading gold for silver (option k = 1 to 3: 5 × k gold). Both share one layout and differ in
// what is hidden.
class MonetizationTile : public LayoutOwner,
                         public ActionManagerDelegate,
                         public std::enable_shared_from_this<MonetizationTile> {
public:
    static constexpr const char* kLayoutName = "MonetizationTile";
    static constexpr const char* kBuyTile = "BuyTile";
    static constexpr const char* kExchangeTile = "ExchangeTile";
    static constexpr const char* kShowActivity = "ShowMonetizationActivity";
    static constexpr const char* kReloadTable = "ReloadMonetizationTable";
    static constexpr const char* kExchangeSource = "coin_exchange_popup";
    static constexpr const char* kNotAllowed
        = "Your current account does not allow In-App purchase. Please modify this in the Settings menu under";
    static constexpr int kExchangeActionId = 2001;

    MonetizationTile();
    // The layout with its fonts; none when it cannot be loaded.
    static std::shared_ptr<MonetizationTile> init();
    static std::shared_ptr<MonetizationTile> initWithSKProductCoder(const std::shared_ptr<SKProduct_Coder>& product);
    // k outside 1 to 3 makes no tile. The exchange is paid from the player of that server session.
    static std::shared_ptr<MonetizationTile> initWithOptionIndex(int optionIndex, ServerSession& server);

    // The price label of a product for the program's currency code; "" for one the table lacks.
    static std::string priceLabel(const std::string& productIdentifier, const std::string& currencyCode);
    // The silver an exchange option shows: 4550 × k divided by the price multiplier v when v ≥ 1.
    static long long exchangeSilver(int optionIndex, long long multiplier);
    // The player's price multiplier ("value" of the prices record), 1 without one.
    static long long priceMultiplier(ServerSession& server);

    void buyButtonTouched();
    void exchangeButtonTouched();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    std::shared_ptr<View> view;
    std::shared_ptr<Button> buyButton;
    std::shared_ptr<Label> buttonTitle, exchangeText1, exchangeText2, purchaseText;
    std::shared_ptr<ImageView> silverIcon1, silverIcon2, goldIcon1, goldIcon2, exchangeArrowImageView;
    std::shared_ptr<SKProduct_Coder> product;
    std::string cellIdentifier;
    int optionIndex = 0;

private:
    void setCaption(const std::string& caption);

    std::weak_ptr<ServerSession> m_server;
};

} // namespace tessaly
