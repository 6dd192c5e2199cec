#pragma once

#include "audio/SoundNames.h"
#include "foundation/NotificationCenter.h"
#include "shell/BasePanel.h"

#include <memory>
#include <vector>

namespace tessaly {

class AllNeighborsView;
class Button;
class DecorationVO;
class Label;
class MaterialGiftsView;
class View;

// Asks neighbours for one upgrade material: the askable materials beside the neighbours who may
// still be asked. Which neighbours were asked is known to the server alone, so the first opening
// in a process sends a probe (the first askable material, to no user) and builds its grids from
// the answer; later openings build them at once from what the material manager recorded.
class MaterialGiftPopup : public BasePanel {
public:
    static constexpr const char* kClassName = "MaterialGiftPopup";
    static constexpr const char* kTextClass = "MaterialGiftPopup";
    static constexpr const char* kNoAskableMaterial = "38826";
    static constexpr const char* kProbeUser = "0";
    static constexpr int kWaitingOverlayTag = 987;
    static constexpr double kOverlayTop = 50;

    MaterialGiftPopup();
    ~MaterialGiftPopup() override;

    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }
    void initSubviews();
    void setPreSelectedGift(std::shared_ptr<DecorationVO> gift) { preSelectedGift = std::move(gift); }

    void sendGiftButtonTouched();
    void backPressed();
    void updateSendButton();
    void notificationMaterialGiftSent(const Value& userInfo);
    bool hasWaitingOverlay();

    std::shared_ptr<Button> sendGiftButton, m_backbtn;
    std::shared_ptr<Label> headerText;
    std::shared_ptr<View> allNeighBorsViewHolder, materialGiftsHolder;
    std::shared_ptr<AllNeighborsView> allNeighborsView;
    std::shared_ptr<MaterialGiftsView> materialGiftsView;
    std::shared_ptr<DecorationVO> preSelectedGift;

private:
    void addWaitingOverlay();
    void removeWaitingOverlay();

    std::vector<ObserverToken> m_observers;
};

} // namespace tessaly
