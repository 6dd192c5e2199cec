#pragma once

#include "AssetManager/SceneAssetManager.h"
#include "shell/SharedNames.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <optional>

namespace tessaly {

class HOGManager;
class ServerSession;

class Button;
class ChapterView;
class ImageView;
class Label;
class MissionVO;
class View;

// One scene of a chapter: its thumbnail, title, energy cost and stars when it can be played, or
// its lock and how to lift it. A tap runs the play decision.
class HOGSceneSelectTile : public LayoutOwner, public std::enable_shared_from_this<HOGSceneSelectTile> {
public:
    static constexpr const char* kLayoutName = "SceneTile";
    static constexpr const char* kTexts = "TiledSceneSelectPanel";
    static constexpr int kTileOverlayTag = 1900000;
    static constexpr double kGuardSeconds = 2.0;
    static constexpr double kStartDelay = 0.01;

    // The tile reads the game of the page that makes it and starts its scene with the page's
    // coordinator.
    HOGSceneSelectTile(std::weak_ptr<ServerSession> server, std::weak_ptr<HOGManager> coordinator);
    ~HOGSceneSelectTile() override;

    void addAsSubView(View& slot);
    void initializeTile(std::shared_ptr<MissionVO> mission);
    void activateTile();
    void lockTile();
    void fillStarsOnTile(int stars);
    void refreshTile();
    void loadThumnailImage();
    void loadScene();
    void buttonPressed();
    void resetScaledAnimation();
    void resetTileForIPhone(bool compact);
    void decide();
    void startHOGSceneSelector();
    bool isCrystalScene() const;
    bool chapterEnded() const;

    std::shared_ptr<View> view, questView, starView, lockView, lockOverlay, footerView, timeExpiredOverlay;
    std::shared_ptr<View> friendProfilePicView, vsImageView, repPercentageView, crystalView;
    std::shared_ptr<ImageView> tileBackground, sceneTumbnail, star1, star2, star3, star4, goldIcon, repIcon;
    std::shared_ptr<ImageView> m_newRibonView, premiumRibonView, schineView, rewardDecoIconView;
    std::shared_ptr<ImageView> sceneTitleRibbonImage, playButtonImageView;
    std::shared_ptr<Label> sceneName, energyCount, sceneInfo, starViewText, crystalCount, completeLabel;
    std::shared_ptr<Label> timeExpiredTitle, timeExpiredMsg, lockedMsgForIPhone;
    std::shared_ptr<Button> unlockBtn, playBtn;

    std::shared_ptr<MissionVO> missionVO;
    bool isPremium = false;
    bool isLocked = false;
    bool isQuestScene = false;
    bool isScaled = false;
    std::optional<int> challengerId;
    ChapterView* chapterView = nullptr; // the owner; not owned

private:
    // The game of the panel the page belongs to.
    ServerSession& server() const;
    std::weak_ptr<ServerSession> m_server;
    std::weak_ptr<HOGManager> m_coordinator;
    void bounceThenDecide(View& slot);
    bool m_flashing = false;

public:
    bool isFlashing() const { return m_flashing; }
};

} // namespace tessaly
