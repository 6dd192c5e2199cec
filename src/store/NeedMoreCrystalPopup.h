#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <array>
#include <memory>

namespace tessaly {

class Button;
class ImageView;

// Offered whenever the player lacks time crystals: up to three tiers of crystals for gold from
// the bootstrap's price table, and a way to ask neighbours for crystals. It stays open after a
// purchase, so the player sees the count grow.
class NeedMoreCrystalPopup : public BasePanel, public ActionManagerDelegate {
public:
    static constexpr const char* kClassName = names::kNeedMoreCrystalPopup;
    static constexpr const char* kLayoutName = kClassName;
    static constexpr const char* kTexts = "NeedMoreTCPopup";
    static constexpr int kActionId = 2100;
    static constexpr int kOverlayTag = 9003;
    static constexpr int kFirstLabelTag = 101;
    static constexpr std::size_t kTiers = 3;

    NeedMoreCrystalPopup();

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void sendTCBuyCall(int tier);
    void btnRequestFriendsPressed();
    void btnClosePressed();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    std::array<std::shared_ptr<Button>, kTiers> btnTier;
    std::array<std::shared_ptr<ImageView>, kTiers> tierCrystal, tierGold;
    std::shared_ptr<Button> btnRequestFriends;
};

} // namespace tessaly
