#pragma once

#include "shell/BasePanel.h"

#include <array>
#include <memory>

namespace tessaly {

class ActivityIndicatorView;
class BuyGoodsTile;
class Label;
class View;

// The hint shop: up to three packs of one hint tool, bought with gold.
class HintJamPopup : public BasePanel {
public:
    static constexpr const char* kClassName = "HintJamPopup";
    static constexpr const char* kLayoutName = kClassName;
    static constexpr const char* kHeadingText = "outof";
    static constexpr const char* kHeadingTexts = "LowToolsPopup";
    static constexpr const char* kToolNamePlaceholder = "%toolName%";

    HintJamPopup();

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void setPopUpWithDataFor(const Value& data);
    // Busy while a purchase runs: the indicator spins and no buy button reacts.
    void startLoading();
    void closeButtonClicked();
    void buyButtonClicked();

    // The price-list key, the heading's tool-name text and the tile icon of a kind (1 to 3).
    struct KindInfo {
        const char* priceKey;
        int nameText;
        const char* icon;
        int tileTitleText;
    };
    static const KindInfo* kindInfo(int kind);

    std::shared_ptr<Label> m_info, haveGoldText, tileText;
    std::shared_ptr<View> tile1View, tile2View, tile3View;
    std::array<std::shared_ptr<BuyGoodsTile>, 3> tiles;
    std::shared_ptr<ActivityIndicatorView> busyIndicator;
    int kind = 0;
};

} // namespace tessaly
