#pragma once

#include "audio/SoundNames.h"
#include "garden/hud/ISOBottomHudDelegate.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/SharedNames.h"
#include "shell/popups/GenericPopUpDelegate.h"
#include "ui/LayoutOwner.h"

#include <memory>

namespace tessaly {

class Button;
class IGardenBarsHost;
class ImageView;
class Label;
class View;
class ViewManager;

// The garden's bottom bar: the ways out of the garden (scenes, the building drawer on its shop or
// inventory tab, the social popup on its invitations or messages tab, the newspaper, sharing) and,
// in a neighbour's garden, one back button home. Shows the inbox count as a badge. It owns the
// views of its layout (the bar and two button groups) rather than being a screen itself. One
// controller for the program.
class ISOBottomHudController : public LayoutOwner,
                               public GenericPopUpDelegate,
                               public ActionManagerDelegate,
                               public std::enable_shared_from_this<ISOBottomHudController> {
public:
    static constexpr const char* kLayoutName = "ISOBottomHud";
    static constexpr int kScenesOverlayTag = 1249811;
    static constexpr int kDrawerOverlayTag = 1235811;
    static constexpr double kDelayedTapSeconds = 0.1;
    static constexpr const char* kBadgeImage = "icon_messageNotification.png";
    static constexpr const char* kWideBadgeImage = "icon_messageNotification2.png";
    static constexpr int kDrawerTutorialStep = 19;
    static constexpr int kInventoryTab = 64;
    static constexpr int kSocialInviteTab = 4;
    static constexpr int kSocialMessagesTab = 1;
    static constexpr float kPhoneDrawerZoom = 2.0f;

    static std::shared_ptr<ISOBottomHudController> getSharedInstance();

    // The bar's buttons stand on the view manager's garden layer and open its popups.
    // The bar draws on the view manager and reaches the rest of the game through its host.
    explicit ISOBottomHudController(std::weak_ptr<ViewManager> views, std::weak_ptr<IGardenBarsHost> host = {});
    ~ISOBottomHudController() override;

    void updateMessageCountInBottomHud();
    void showBottomHud();
    void hideBottomHud();
    void showBackButton(std::weak_ptr<ISOBottomHudDelegate> delegate);

    void buttonAdventureTapped();
    void buttonBuildingTapped();
    void buildingTapped();
    void buttonInventoryTapped();
    void buttonSocialTapped();
    void buttonMessageTapped();
    void buttonNewsPaperTapped();
    void buttonShareTapped();
    void buttonBackPressed(Control* sender);

    void onButtonClick(Control*, int, GenericPopUp&) override { }
    void executionCompletedWithActionId(int, const Value&) override { }

    std::shared_ptr<View> view, rightButtonView, leftButtonsView;
    std::shared_ptr<Button> buttonAdventure, buttonBuild, buttonSocial, buttonNews, buttonCollection, buttonInventory,
        buttonBack, buttonMessage;
    std::shared_ptr<ImageView> imageViewAdventure, imageViewBuild, imageViewSocial, imageViewNews, imageViewCollection,
        imageViewInventory, imageViewMessage, imageViewNumMessages;
    std::shared_ptr<Label> numMessagesLabel, backLabel;
    std::weak_ptr<ISOBottomHudDelegate> eventDelegate;
    int lastRowVisitedAtBuildDrawer = 0;
    int lastTabVisited = 1;

    // While visiting a neighbour only the back button shows.
    bool isVisitingLayout() const;

private:
    // The session that makes the bar builds it.
    friend class GardenSession;
    void build();
    // Off iPad the left group's buttons take the phone's larger frames.
    void layOutLeftButtonsForPhone();
    void setHomeButtonsShown(bool shown);
    std::shared_ptr<ViewManager> views() const { return m_views.lock(); }

    std::weak_ptr<ViewManager> m_views;
    std::weak_ptr<IGardenBarsHost> m_host;
};

} // namespace tessaly
