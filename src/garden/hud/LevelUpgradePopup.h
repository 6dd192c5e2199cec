#pragma once

#include "garden/hud/ILevelUpgradeHost.h"
#include "server/vo/GameRulesVO.h"
#include "shell/BasePanel.h"

#include <memory>

namespace tessaly {

class Button;
class DecorationVO;
class ImageView;
class Label;
class MuseumDecorationVO;

// The congratulation after a building reached a new stage, with a post for friends: on the
// microblog in the "zh_cn/" edition, on the first social network's wall elsewhere. Opened with
// {"upgradedDecoration", "upgradedMuseumDecoration"} (the building already at its new stage).
class LevelUpgradePopup : public BasePanel {
public:
    static constexpr const char* kClassName = "LevelUpgradePopup";
    static constexpr const char* kLayoutName = "LevelUpgradePopUp";
    static constexpr const char* kTextClass = "levelupgradepopup";
    static constexpr const char* kPanel = kLayoutName;
    static constexpr const char* kGenericViralPost = "newsfeeds/generic_viralpost.png";
    static constexpr const char* kThumbFormat = "Buildings/{}/thumb.png";
    static constexpr const char* kUpgradedThumbFormat = "Buildings/{}_upgraded/thumb.png";
    static constexpr int kInviteTab = 4;

    LevelUpgradePopup();
    bool initWithDict(const Value& data) override;
    bool init() override { return initWithDict(Value()); }

    ILevelUpgradeHost::Post getPostInfo() const;
    void tellYourFriendsButtonClicked();
    void previewMessageButtonClicked();
    void closeButtonClicked();
    void sendViralPost(ILevelUpgradeHost::Post post);
    void loginToFacebook();

    std::shared_ptr<Label> m_congratulationsLabel, m_upgradeInfoLabel, m_staticTextLabel;
    std::shared_ptr<Button> m_closeButton, m_tellYourFriendsButton, m_previewPostButton, m_topCloseButton;
    std::shared_ptr<ImageView> m_thumbnailImage;
    std::shared_ptr<DecorationVO> m_decoration;
    std::shared_ptr<MuseumDecorationVO> m_museumDecoration;
};

} // namespace tessaly
