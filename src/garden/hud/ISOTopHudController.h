#pragma once

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "server/actionInterface/ActionManagerDelegate.h"
#include "server/modelInterface/GameModel.h"
#include "shell/SharedNames.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class EnergyTooltipController;
class HudAnimatedBars;
class IGardenBarsHost;
class ImageView;
class Label;
class ServerSession;
class ViewManager;

// The garden's top bar: experience, reputation and energy bars with their numbers, the level, the
// silver, gold and time-crystal counters, the garden's name and the shop buttons. It is also where
// energy regenerates: while energy is below its maximum a one-second timer counts down to the
// next point and adds it to the player locally. One controller for the program.
class ISOTopHudController : public ViewController, public ActionManagerDelegate {
public:
    static constexpr const char* kLayoutName = "ISOTopHud";
    static constexpr const char* kReputationTexts = "ReputionTooltipController";
    static constexpr const char* kDefaultGardenName = "Garden Name";
    static constexpr int kSetGardenInfoActionId = 1007;
    static constexpr const char* kEnergyRefillEvent = "energy_refill_local_notification";
    static constexpr int kGardenNameTutorialStep = 2;
    // From this energy on a regenerated point hides the energy offer.
    static constexpr std::int32_t kOfferHiddenFromEnergy = 30;
    static constexpr double kEnergyTickSeconds = 1.0;
    // Popups of other subsystems, opened by class name.
    static constexpr int kGoldShopType = 1;
    static constexpr int kSilverShopType = 4;

    static std::shared_ptr<ISOTopHudController> sharedInstance();

    // The bar's popups and tooltips go on the view manager.
    // The bar draws on the view manager, reaches the game's models and actions through the server
    // session (the innermost open one without it) and the rest of the game through its host.
    explicit ISOTopHudController(std::weak_ptr<ViewManager> views, std::weak_ptr<ServerSession> server = {},
        std::weak_ptr<IGardenBarsHost> host = {});
    ~ISOTopHudController() override;

    void viewDidLoad() override;

    void updateISOTopHud();
    void updateEnergy();
    void updateXP();
    void updateReputation();
    void updateReputationGainWithAddedValue();
    void updateGold();
    void updateSilver();
    void updateTimeCrystal();
    void updateCash();
    void initiateEnergyLocalNotification();
    void updateEnergyInApplicationForeground();
    void timerTicked();

    void energyBarClicked();
    void xpBarClicked();
    void reputationBarClicked();
    void getGold();
    void getSilver();
    void getTimeCristal();
    void getMoreEnergyButtonPressed();
    void moreGames();
    void gardenNameButtonPressed();

    void executionCompletedWithActionId(int actionId, const Value& object) override;
    bool executionFailedWithActionId(int actionId, const Value& object) override;

    // A tooltip just shown stands under its bar: centred on the bar as the screen shows it, its
    // backing a little below the bar's bottom, and kept inside the screen.
    static void placeTooltipUnderBar(View& tooltip, const View& bar);
    // Space the tooltip layouts leave above their backing.
    static constexpr double kTooltipBackingTop = 26;
    static constexpr double kTooltipGapUnderBar = 17;

    // The tooltips' texts.
    std::string energyTooltipText() const;
    std::string experienceTooltipText() const;
    std::string reputationTooltipText() const;
    // The fills the bars were last given, 0 to 100.
    static int energyPercent(std::int32_t energy, std::int32_t maxEnergy);
    static int experiencePercent(std::int32_t xp, std::int32_t current, std::int32_t next);
    static int reputationPercent(double reputation, double needed);

    std::shared_ptr<View> energyView, xpView, repView;
    std::shared_ptr<HudAnimatedBars> energyBar, xpBar, reputationBar;
    std::shared_ptr<Label> displayName, energyLabel, xpLabel, reputationlabel, currentLevelLabel, silverText, goldText,
        timeCrystalText, getMoreEnergyLabel;
    std::shared_ptr<ImageView> ribbonView, getMoreEnergyIcon;
    std::shared_ptr<Button> cheatButton, gardenNameButton, moreGamesButton, getMoreEnergyButton;
    TimerRef energyTimer;
    bool isFirstTimeEnergyRegain = true;
    std::shared_ptr<EnergyTooltipController> energyTooltipController;

    // Seconds counted in the current countdown, and seconds it needs before a point is added.
    std::int32_t energyRegainCounter = 0;
    std::int32_t energyRegainTarget = 0;
    // The fills last handed to the bars (state and tests).
    int energyFill = 0, xpFill = 0, reputationFill = 0, reputationGainFill = 0;
    // A garden-name call is on its way.
    bool isGardenInfoPending() const { return m_gardenInfoPending; }

private:
    void observeModel();
    void setOfferShown(bool shown);
    void saveGardenName(const std::string& name);
    std::int32_t regainInterval() const;
    std::shared_ptr<ViewManager> views() const { return m_views.lock(); }

    std::weak_ptr<ViewManager> m_views;
    std::weak_ptr<ServerSession> m_server;
    std::weak_ptr<IGardenBarsHost> m_host;
    ServerSession& server() const;
    std::vector<ObserverToken> m_observers;
    bool m_gardenInfoPending = false;
};

} // namespace tessaly
