#pragma once

#include "audio/SoundNames.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "ui/TableView.h"

#include <memory>
#include <vector>

namespace tessaly {

class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class MonetizationTile;
class SKProduct_Coder;
class View;

// The store panel: gold for money (one buy tile per cached product), gold for silver (three
// exchange tiles) and the free-gold offer wall, one tab at a time ("type" of the data chooses the
// first: 1 gold, 4 exchange, 8 free gold). A wait overlay covers the panel while a payment or an
// exchange runs.
class MonetizationView : public BasePanel, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr const char* kClassName = names::kMonetizationView;
    static constexpr const char* kLayoutName = "MonetizationViewController";
    static constexpr const char* kWallpaper = "bg_wallpaper.png";
    static constexpr int kGoldTab = 1;
    static constexpr int kSilverTab = 2;
    static constexpr int kExchangeTab = 4;
    static constexpr int kFreeGoldTab = 8;
    static constexpr int kLoadingOverlayTag = 1002;

    MonetizationView();
    ~MonetizationView() override;

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void setHighlight(int category);
    void buttonDoneTapped() { close(); }
    // The offer wall's shared view leaves with the panel.
    void close() override;

    void showActivityScrim();
    void hideActivityScrim();
    // From a notification while the exchange tab shows: rebuilds that tab; otherwise reloads.
    void reloadTable(bool fromNotification);
    void getPurchaseOptionsForGold();
    void loadProductsFromCache();
    std::vector<std::shared_ptr<MonetizationTile>> getExchangeOptionsForSilver();
    void updateGold();
    void updateSilver();

    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override;
    double heightForHeaderInSection(TableView&, int) override { return 0; }

    int currentCategory = 0;
    std::vector<std::shared_ptr<MonetizationTile>> _pTiles;

    std::shared_ptr<TableView> tableView;
    std::shared_ptr<Button> buttonGold, buttonSilver, buttonExchange, buttonGoldFree, buttonDone;
    std::shared_ptr<ImageView> buttonGoldBase, buttonSilverBase, buttonExchangeBase, buttonGoldFreeBase;
    std::shared_ptr<View> GoldBase, SilverBase, ExchangeBase, GoldFreeBase;
    std::shared_ptr<Label> title, silverText, goldText, _pActivityLabel;
    std::shared_ptr<View> wallpaper, adWall, _pActivityScrim, _pActivityScrimGradientView;
    std::shared_ptr<ActivityIndicatorView> _pActivityIndicator;
    // Off the iPad: the free-gold offers over the whole game, in the window's points, under a bar
    // with their title and the way back to the store.
    std::shared_ptr<View> wallCover;

private:
    void coverGameWithWall();
    void uncoverGame();
    void placeTab(const std::shared_ptr<View>& holder, const std::shared_ptr<ImageView>& base, bool chosen);
    void addLoadingOverlay();
    void trackPage(const char* page);
};

} // namespace tessaly
