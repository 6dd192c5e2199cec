/*
 * Fills the garden's top bar from the player and game models, and adds regenerated energy points
 * while the garden is open. Notifications registered at construction call the refresh methods one
 * value at a time once the view is loaded, while updateISOTopHud loads the view and refreshes the
 * whole bar. updateEnergy sets up a countdown in energyRegainCounter and energyRegainTarget;
 * timerTicked advances it, and the energy tooltip reads the same two fields for its remaining
 * time. View manager, server and host are held weakly, so the methods look them up at each use and
 * mostly return quietly when one is gone.
 */
#include "garden/hud/ISOTopHudController.h"
#include "garden/hud/GardenSession.h"

#include "foundation/ConsoleLog.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"
#include "garden/hud/IGardenBarsHost.h"
#include "garden/hud/SetGardenInfoAction.h"
#include "quests/EnergyTooltipController.h"
#include "quests/ReputionTooltipController.h"
#include "quests/XPTooltipController.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/modelInterface/Utils.h"
#include "server/player/UserModel.h"
#include "server/texts/SentenceStop.h"
#include "server/texts/UITextManager.h"
#include "server/vo/GameRulesVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "server/vo/MissionVO.h"
#include "server/vo/UserNonPlaceableVO.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "shell/effects/HudAnimatedBars.h"
#include "shell/popups/CustomPopoverController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "window/Application.h"
#include "window/LocalNotification.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

namespace tessaly {

namespace {

std::string topBarText(int key)
{
    return BasePanel::panelText(key, ISOTopHudController::kLayoutName);
}

std::string grouped(long long value)
{
    return ViewManager::getCommaSeparatedString(value);
}

// A null label is skipped, so the refresh methods need not check their outlets.
void setLabel(const std::shared_ptr<Label>& label, std::string text)
{
    if (label)
        label->setText(std::move(text));
}

// Takes the positive sense and flips it for setHidden; a null view is skipped.
void setShown(const std::shared_ptr<View>& view, bool shown)
{
    if (view)
        view->setHidden(!shown);
}

// Prefers the level in the player's current level definition and falls back to the stored number
// without one. updateXP takes the bar's thresholds from this level.
std::int32_t levelOf(const UserModel& user)
{
    if (const auto& definition = user.currentLevelDefinition())
        return static_cast<std::int32_t>(intValueOf(definition->level));
    return user.level();
}

} // namespace

// The instance belongs to GardenSession; this class keeps no static of its own.
std::shared_ptr<ISOTopHudController> ISOTopHudController::sharedInstance()
{
    return GardenSession::topBar();
}

ISOTopHudController::ISOTopHudController(
    std::weak_ptr<ViewManager> views, std::weak_ptr<ServerSession> server, std::weak_ptr<IGardenBarsHost> host)
    : ViewController(kLayoutName)
    , m_views(std::move(views))
    , m_server(std::move(server))
    , m_host(std::move(host))
{
    // Outlets and actions are bound by string, so the compiler does not notice a name that stops
    // matching the layout.
    outlet("energyView", energyView);
    outlet("xpView", xpView);
    outlet("repView", repView);
    outlet("displayName", displayName);
    outlet("energyLabel", energyLabel);
    outlet("xpLabel", xpLabel);
    outlet("reputationlabel", reputationlabel);
    outlet("currentLevelLabel", currentLevelLabel);
    outlet("silverText", silverText);
    outlet("goldText", goldText);
    outlet("timeCrystalText", timeCrystalText);
    outlet("ribbonView", ribbonView);
    outlet("cheatButton", cheatButton);
    outlet("gardenNameButton", gardenNameButton);
    outlet("moreGamesButton", moreGamesButton);
    outlet("getMoreEnergyButton", getMoreEnergyButton);
    outlet("getMoreEnergyIcon", getMoreEnergyIcon);
    outlet("getMoreEnergyLabel", getMoreEnergyLabel);
    action("getGold", [this](Control&) { getGold(); });
    action("getSilver", [this](Control&) { getSilver(); });
    action("getTimeCristal", [this](Control&) { getTimeCristal(); });
    action("getMoreEnergyButtonPressed:", [this](Control&) { getMoreEnergyButtonPressed(); });
    action("moreGames:", [this](Control&) { moreGames(); });
    action("gardenNameButtonPressed:", [this](Control&) { gardenNameButtonPressed(); });
    action("cheatButtonPressed:", [](Control&) {});
    observeModel();
}

ServerSession& ISOTopHudController::server() const
{
    return ServerSession::of(m_server);
}

// The timer repeats until it is invalidated. Its callback holds the controller weakly, so a
// pending timer does not keep the bar alive.
ISOTopHudController::~ISOTopHudController()
{
    if (energyTimer)
        energyTimer->invalidate();
}

// Called once, from the constructor, and looks the player up there and then. The player must
// already exist at that moment for the five player observers to be registered; the time-crystal
// observer does not depend on it.
void ISOTopHudController::observeModel()
{
    auto user = server().user();
    auto& center = NotificationCenter::defaultCenter();
    // The callback captures a raw this, and its token goes into m_observers, which is destroyed
    // with the controller.
    auto on = [&](std::string name, void (ISOTopHudController::*handler)()) {
        m_observers.push_back(center.observe(std::move(name), nullptr, [this, handler](const Notification&) {
            // A change that arrives before the view is loaded is dropped, not queued. Nothing is
            // lost, because the refresh methods read the current model values when they run later.
            // Without the check, updateEnergy would load the layout from inside a notification,
            // since it calls view().
            if (isViewLoaded())
                (this->*handler)();
        }));
    };
    if (user) {
        on(user->getNotificationNameFromProperties("energy#"), &ISOTopHudController::updateEnergy);
        on(user->getNotificationNameFromProperties("reputation#"), &ISOTopHudController::updateReputation);
        on(user->getNotificationNameFromProperties("ingameCash#"), &ISOTopHudController::updateSilver);
        on(user->getNotificationNameFromProperties("realCash#"), &ISOTopHudController::updateGold);
        on(user->getNotificationNameFromProperties("xp#"), &ISOTopHudController::updateXP);
    }
    on(GameModel::kTimeCrystalCountUpdate, &ISOTopHudController::updateTimeCrystal);
}

void ISOTopHudController::viewDidLoad()
{
    // The bar spans the screen: off the iPad that is 1152 points, and the layout's counters keep to
    // its right edge and the garden's name to its middle.
    if (auto host = m_host.lock(); host && !host->iPad()) {
        const Rect bar = view()->frame();
        view()->setFrame({ bar.origin, { ViewManager::kWideScreenWidth, bar.size.height } });
    }
    ViewManager::setCustomFont(*view());
    // The holder and bar members are references to the controller's own fields, so assigning
    // placed.bar in the loop sets energyBar, xpBar or reputationBar although placed itself is a
    // copy.
    struct Placed {
        std::shared_ptr<View>& holder;
        std::shared_ptr<HudAnimatedBars>& bar;
        int kind;
        void (ISOTopHudController::*clicked)();
    };
    for (Placed placed :
        { Placed { energyView, energyBar, HudAnimatedBars::kEnergy, &ISOTopHudController::energyBarClicked },
            Placed { xpView, xpBar, HudAnimatedBars::kExperience, &ISOTopHudController::xpBarClicked },
            Placed {
                repView, reputationBar, HudAnimatedBars::kReputation, &ISOTopHudController::reputationBarClicked } }) {
        // The layout's view serves as a placeholder that gives the bar its frame. If it is missing
        // the bar is still created, with an empty frame, so the code below and the refresh methods
        // find an object.
        const Rect frame = placed.holder ? placed.holder->frame() : Rect {};
        if (placed.holder)
            placed.holder->setBackgroundColor(Color::clear());
        placed.bar = std::make_shared<HudAnimatedBars>(frame);
        placed.bar->initializeWithType(placed.kind);
        placed.bar->setAccessibilityIdentifier(placed.kind == HudAnimatedBars::kEnergy ? "topHud.energyBar"
                : placed.kind == HudAnimatedBars::kExperience                          ? "topHud.xpBar"
                                                                                       : "topHud.reputationBar");
        auto clicked = placed.clicked;
        placed.bar->addTarget([this, clicked](Control&) { (this->*clicked)(); }, ControlEventTouchUpInside);
        // Index 1 keeps the layout's first subview beneath the bars. Each insertion pushes the
        // earlier bars up by one, so the reputation bar ends lowest of the three.
        view()->insertSubview(placed.bar, 1);
    }
    auto game = server().model<GameModel>();
    // Without a game model or its rules the button is hidden.
    setShown(moreGamesButton, game && game->gameRules && game->gameRules->show_xpromo);
    updateCash();
    updateReputationGainWithAddedValue();
}

// ---- Refreshes

void ISOTopHudController::updateISOTopHud()
{
    TRACE_SCOPE(kTraceInfo, "");
    view(); // the bars exist from here on
    auto user = server().user();
    if (user) {
        const auto& name = user->gardenName();
        if (!name || name->empty() || *name == kDefaultGardenName) {
            // A device named like the placeholder would never settle the check: the play ID is
            // shown and saved instead.
            auto host = m_host.lock();
            std::string device = host ? host->deviceName() : std::string();
            if (device.empty() || device == kDefaultGardenName)
                device = user->playID().value_or("");
            // The label is set even when both the device name and the play ID are empty, but an
            // empty name is not sent to the server.
            setLabel(displayName, device);
            if (!device.empty())
                saveGardenName(device);
        } else {
            setLabel(displayName, *name);
        }
    }
    updateEnergy();
    updateXP();
    updateReputation();
    updateGold();
    updateSilver();
    updateTimeCrystal();
}

// Sends the name unless an earlier call is still unanswered, since updateISOTopHud may run again
// before the model holds the new name. When actions or player are missing the pending flag stays
// clear, so a later refresh can try again.
void ISOTopHudController::saveGardenName(const std::string& name)
{
    if (m_gardenInfoPending)
        return;
    auto actions = server().actions();
    auto user = server().user();
    if (!actions || !user)
        return;
    // Set before execute, so that an answer delivered from inside that call would still clear it
    // rather than be overwritten.
    m_gardenInfoPending = true;
    // shared_from_this needs a controller already owned by a shared_ptr, so this must not be
    // reached from the constructor. The current picture id goes along with the name.
    actions->execute<SetGardenInfoAction>(kSetGardenInfoActionId,
        std::static_pointer_cast<ISOTopHudController>(shared_from_this()),
        { .gardenName = name, .avatarId = std::to_string(user->profile_pic_id()) });
}

void ISOTopHudController::executionCompletedWithActionId(int actionId, const Value&)
{
    if (actionId == kSetGardenInfoActionId)
        m_gardenInfoPending = false;
}

// Failure clears the flag just as success does, so the next full refresh sends the name again if
// the player still has none. Other action ids get false.
bool ISOTopHudController::executionFailedWithActionId(int actionId, const Value&)
{
    if (actionId == kSetGardenInfoActionId)
        m_gardenInfoPending = false;
    // The action has shown the server's message already.
    return actionId == kSetGardenInfoActionId;
}

// Seconds per energy point, compared with a counter that grows by one per one-second tick. The
// result is 0 when the model or its rules are missing; callers must test for a positive value
// before dividing by it or taking a remainder.
std::int32_t ISOTopHudController::regainInterval() const
{
    auto game = server().model<GameModel>();
    return game && game->gameRules ? game->gameRules->energyAutoRegainTime : 0;
}

// Whole percent, rounded down: 7 of 30 gives 23. Energy at or above the maximum gives 100, and so
// does a maximum of zero or less, which also keeps the division valid. The product is computed in
// 64 bits because energy times 100 can exceed 32 bits.
int ISOTopHudController::energyPercent(std::int32_t energy, std::int32_t maxEnergy)
{
    if (energy >= maxEnergy || maxEnergy <= 0)
        return 100;
    return static_cast<int>(static_cast<std::int64_t>(energy) * 100 / maxEnergy);
}

// Share of the way from this level's threshold to the next one's: 250 points between 200 and 400
// gives 25. A next threshold of 0 marks the highest level and has to be tested first, as the
// formula would otherwise divide by a negative span. Equal thresholds give 0 instead of a division
// by zero.
int ISOTopHudController::experiencePercent(std::int32_t xp, std::int32_t current, std::int32_t next)
{
    if (next == 0 && current > 0)
        return 100; // the highest level: nothing left to fill
    if (current == next)
        return 0;
    return static_cast<int>(static_cast<double>(xp - current) / (next - current) * 100);
}

// 45 of 60 gives 75. Callers pass 0 for needed when no further mission is waiting, which shows a
// full bar. Reputation beyond the goal is capped at 100 and a negative one gives 0.
int ISOTopHudController::reputationPercent(double reputation, double needed)
{
    if (needed <= 0)
        return 100;
    const double share = std::min(reputation / needed, 1.0);
    return share < 0 ? 0 : static_cast<int>(share * 100);
}

// On the iPad just the button is switched; elsewhere the icon and its text follow it. A missing
// host is treated as not being an iPad, here and in timerTicked.
void ISOTopHudController::setOfferShown(bool shown)
{
    setShown(getMoreEnergyButton, shown);
    auto host = m_host.lock();
    if (host && host->iPad())
        return;
    setShown(getMoreEnergyIcon, shown);
    setShown(getMoreEnergyLabel, shown);
    if (shown)
        setLabel(getMoreEnergyLabel, topBarText(1));
}

// Refreshes the energy display and restarts the countdown from zero whenever energy is below its
// maximum. The energy notification ends up here too, so a change of energy from elsewhere also
// restarts the countdown.
void ISOTopHudController::updateEnergy()
{
    auto user = server().user();
    if (!user)
        return;
    view();
    const std::int32_t energy = user->energy(), maximum = user->maxEnergy();
    energyFill = energyPercent(energy, maximum);
    if (energyBar)
        energyBar->percentFill(energyFill);
    setLabel(energyLabel, grouped(energy));
    // The offer comes back at any energy level; it is timerTicked that hides it after a
    // regenerated point.
    setOfferShown(true);
    const std::int32_t interval = regainInterval();
    // Without an interval nothing regenerates: no countdown is started.
    if (energy >= maximum || interval <= 0)
        return;
    energyRegainCounter = 0;
    // Until the first point has been regenerated here, the countdown takes in time the player had
    // already waited. With an interval of 300 and 700 seconds elapsed, 700 % 300 is 100, so 200
    // seconds remain. A negative elapsed time counts as 0, which keeps the target between 1 and
    // the interval.
    energyRegainTarget = isFirstTimeEnergyRegain
        ? interval - std::max<std::int32_t>(user->energyElapsedTime(), 0) % interval
        : interval;
    // One timer is created and then reused. It goes on ticking at full energy, where timerTicked
    // neither counts nor adds a point.
    if (!energyTimer) {
        // The weak pointer keeps the timer and the controller, which owns the timer, from holding
        // each other alive.
        std::weak_ptr<ViewController> weak = weak_from_this();
        energyTimer = RunLoop::main().scheduleTimer(kEnergyTickSeconds, true, [weak](Timer&) {
            if (auto self = std::static_pointer_cast<ISOTopHudController>(weak.lock()))
                self->timerTicked();
        });
        // It counts toward the next point without showing the count.
        energyTimer->setTolerance(Timer::kUnseenTickTolerance);
    }
}

void ISOTopHudController::timerTicked()
{
    auto user = server().user();
    if (!user)
        return;
    const std::int32_t energy = user->energy(), maximum = user->maxEnergy();
    const std::int32_t interval = regainInterval();
    // Equality is enough because the counter starts at 0 and rises by one per tick, so it cannot
    // jump over the target.
    if (energy < maximum && interval > 0 && energyRegainCounter == energyRegainTarget) {
        // The elapsed time the player came with is used up now, so later countdowns run the whole
        // interval.
        isFirstTimeEnergyRegain = false;
        energyRegainTarget = interval;
        energyRegainCounter = 0;
        const std::int32_t gained = energy + 1;
        // Going through the energy notification would run updateEnergy, which restarts the
        // countdown and shows the offer again. Label, offer and bar are therefore refreshed by
        // hand below.
        user->updateEnergyWithoutNotification(gained);
        setLabel(energyLabel, grouped(gained));
        if (gained >= kOfferHiddenFromEnergy) {
            setShown(getMoreEnergyButton, false);
            auto host = m_host.lock();
            if (!host || !host->iPad()) {
                setShown(getMoreEnergyIcon, false);
                setShown(getMoreEnergyLabel, false);
            }
        } else {
            setOfferShown(true);
        }
        // The point that fills the bar shows it full.
        energyFill = energyPercent(gained, maximum);
        if (energyBar)
            energyBar->percentFill(energyFill);
        // An open energy tooltip is left alone on this tick; the next tick gives it the new
        // countdown.
        return;
    }
    // At full energy, or without an interval, the counter stands still.
    if (energy < maximum && interval > 0)
        ++energyRegainCounter;
    auto views = this->views();
    auto popover = views ? views->popoverController() : nullptr;
    // The text is rebuilt each second while a popover is visible and the energy tooltip has been
    // opened at least once.
    if (popover && popover->isPopoverVisible() && energyTooltipController)
        energyTooltipController->updateEnergyText(energyTooltipText());
}

void ISOTopHudController::updateXP()
{
    auto user = server().user();
    auto game = server().model<GameModel>();
    if (!user)
        return;
    const std::int32_t level = levelOf(*user);
    // Both thresholds are 0 without a game model, which experiencePercent turns into an empty bar.
    const std::int32_t current = game ? game->requiredXPForLevel(level) : 0;
    const std::int32_t next = game ? game->requiredXPForLevel(level + 1) : 0;
    xpFill = experiencePercent(user->xp(), current, next);
    if (xpBar)
        xpBar->percentFill(xpFill);
    setLabel(xpLabel, grouped(user->xp()));
    setLabel(currentLevelLabel, fmt::format("{}", user->level()));
}

void ISOTopHudController::updateReputation()
{
    auto user = server().user();
    auto game = server().model<GameModel>();
    if (!user)
        return;
    setLabel(reputationlabel, grouped(user->reputation()));
    const auto& mission = game ? game->nextMissionToBeUnlocked : nullptr;
    // No next mission means a goal of 0, which reputationPercent shows as a full bar.
    reputationFill = reputationPercent(user->reputation(), mission ? mission->reputation : 0);
    if (reputationBar)
        reputationBar->percentFill(reputationFill);
    // The preview sum starts from the player's reputation, so it has to follow a change of it.
    updateReputationGainWithAddedValue();
}

// Computes the animated fill that previews the reputation the player would have with the counted
// buildings added. With 40 reputation, two counted buildings of 5 each and a goal of 100, the
// plain fill is 40 and the preview 50.
void ISOTopHudController::updateReputationGainWithAddedValue()
{
    auto user = server().user();
    auto game = server().model<GameModel>();
    auto host = m_host.lock();
    if (!user)
        return;
    double sum = user->reputation();
    bool counted = false;
    if (host) {
        for (const auto& building : host->placedBuildings()) {
            // A building whose controller reports a nonzero active state is left out; one without
            // a controller is counted whatever its state.
            if (building.hasController && building.activeState != 0)
                continue;
            sum += building.reputation;
            counted = true;
        }
    }
    const auto& mission = game ? game->nextMissionToBeUnlocked : nullptr;
    // With no building counted the preview is 0 rather than the present reputation, which also
    // stops the shimmer below.
    reputationGainFill = counted ? reputationPercent(sum, mission ? mission->reputation : 0) : 0;
    if (reputationBar)
        reputationBar->percentAnimatedFill(reputationGainFill);
    // The shimmer runs only while it has something to show: a still garden draws nothing.
    if (const auto& shimmer = reputationBar ? reputationBar->animatedImage : nullptr) {
        shimmer->setHidden(reputationGainFill <= 0);
        // The isAnimating checks let repeated refreshes pass without restarting a shimmer that is
        // already running.
        if (reputationGainFill > 0 && !shimmer->isAnimating())
            shimmer->startAnimating();
        else if (reputationGainFill <= 0 && shimmer->isAnimating())
            shimmer->stopAnimating();
    }
}

void ISOTopHudController::updateGold()
{
    if (auto user = server().user())
        setLabel(goldText, fmt::format("{}", grouped(user->realCash())));
}

void ISOTopHudController::updateSilver()
{
    if (auto user = server().user())
        setLabel(silverText, fmt::format("{}", grouped(user->ingameCash())));
}

// Crystals are a material of the game model, not a field of the player, and their count is
// optional text. A missing model, material or count shows 0, whereas gold and silver keep their
// old text when there is no player.
void ISOTopHudController::updateTimeCrystal()
{
    auto game = server().model<GameModel>();
    auto material = game ? game->getTimeCrystalMaterial() : nullptr;
    setLabel(timeCrystalText, material ? grouped(intValueOf(Value(material->count.value_or("0")))) : "0");
}

void ISOTopHudController::updateCash()
{
    updateGold();
    updateSilver();
    updateTimeCrystal();
}

// ---- Energy while away

void ISOTopHudController::initiateEnergyLocalNotification()
{
    auto user = server().user();
    const std::int32_t interval = regainInterval();
    if (!user || user->energy() >= user->maxEnergy() || interval <= 0)
        return;
    LocalNotification notification;
    // Time until energy is full, one whole interval per missing point: 12 of 30 with an interval
    // of 300 gives 18 * 300 = 5400 seconds from now. Progress in the running countdown is not
    // deducted. Multiplying as doubles avoids integer overflow.
    notification.fireDate = RunLoop::main().now()
        + static_cast<double>(user->maxEnergy() - user->energy()) * static_cast<double>(interval);
    notification.timeZone = "local";
    notification.alertBody = topBarText(2);
    notification.userInfo = Value::dictionary({ { names::kEventTypeKey, kEnergyRefillEvent } });
    Application::shared().scheduleLocalNotification(notification);
}

// Credits the points earned while the program was in the background, then restarts the display and
// countdown. Without a stored time, a player or an interval there is no credit, but the refresh
// still happens.
void ISOTopHudController::updateEnergyInApplicationForeground()
{
    auto defaults = UserDefaults::standardUserDefaults();
    auto user = server().user();
    const std::int32_t interval = regainInterval();
    if (auto since = defaults->dateForKey(names::kWentBackgroundTimeKey); since && user && interval > 0) {
        // A clock set back makes this negative, and the test below then grants nothing.
        const double seconds = RunLoop::main().now() - *since;
        // Energy above the maximum (gifts, purchases) is never taken down to it.
        if (seconds > interval && user->energy() < user->maxEnergy()) {
            // Whole intervals count and the remainder is dropped: 1000 seconds at 300 per point
            // gives 3. Energy of 28 with a maximum of 30 then stops at 30. The 64-bit sum keeps a
            // very long absence from overflowing before the cap applies.
            const auto gained = static_cast<std::int64_t>(seconds / interval);
            user->setEnergy(static_cast<std::int32_t>(
                std::min<std::int64_t>(user->maxEnergy(), static_cast<std::int64_t>(user->energy()) + gained)));
        }
    }
    updateEnergy();
    // Removed so that the same absence is not credited a second time.
    defaults->removeObjectForKey(names::kWentBackgroundTimeKey);
}

// ---- Buttons and tooltips

std::string ISOTopHudController::energyTooltipText() const
{
    auto user = server().user();
    if (user && user->energy() < user->maxEnergy()) {
        // Seconds left in the countdown that timerTicked advances: a target of 200 with 50 counted
        // leaves 150. It is floored at 0 so the text cannot show a negative time.
        const std::int32_t left = std::max(energyRegainTarget - energyRegainCounter, 0);
        return topBarText(4) + Utils::getLocalMinutesAndSeconds(left);
    }
    return topBarText(3);
}

// Tells how many points are missing to the next level. At level 4 with 420 points, when level 5
// needs 500, it names 80 and level 5. The amount is floored at 0, which also covers a missing game
// model.
std::string ISOTopHudController::experienceTooltipText() const
{
    auto user = server().user();
    auto game = server().model<GameModel>();
    if (!user)
        return {};
    const std::int32_t level = user->level();
    const std::int32_t needed
        = std::max<std::int32_t>((game ? game->requiredXPForLevel(level + 1) : 0) - user->xp(), 0);
    return withSentenceStop(
        fmt::format("{} {} {} {}", topBarText(5), Utils::numberToCurrencyString(needed), topBarText(6), level + 1),
        SentenceStop::Exclamation);
}

// Has three forms: a general text when no mission is waiting, that text with the mission's title
// when the goal is already met, and otherwise the missing amount with the title. A goal of 60 and
// a reputation of 45 gives 15.
std::string ISOTopHudController::reputationTooltipText() const
{
    auto user = server().user();
    auto game = server().model<GameModel>();
    const auto& mission = game ? game->nextMissionToBeUnlocked : nullptr;
    if (!user || !mission)
        return BasePanel::panelText(4, kReputationTexts);
    const std::string path = fmt::format("{}.title", mission->name.value_or(""));
    // A title missing from the texts shows its lookup path instead, such as "m1.title" for a
    // mission named "m1".
    const std::string title = UITextManager::getMissionTextByKey(path).value_or(path);
    const std::int32_t need = mission->reputation - user->reputation();
    if (need < 1)
        return fmt::format("{} {}", BasePanel::panelText(4, kReputationTexts), title);
    return fmt::format("{} {} {} {}", BasePanel::panelText(2, kReputationTexts), need,
        BasePanel::panelText(5, kReputationTexts), title);
}

void ISOTopHudController::placeTooltipUnderBar(View& tooltip, const View& bar)
{
    // The tooltip's own frame gives only its size: where it stands follows the bar, whatever the
    // device's layout and scale make of the bar.
    const View* holder = tooltip.superview();
    // A tooltip without a superview has no coordinates to convert into and is left where it is.
    // Callers therefore show the popover first and place it afterwards.
    if (!holder)
        return;
    const Rect onHolder = bar.convertRectTo(bar.bounds(), holder);
    // The screen as the holder sees it: the window's root, whatever the layers' offset and scale.
    const View* root = holder;
    while (root->superview())
        root = root->superview();
    const Rect screen = root->convertRectTo(root->bounds(), holder);
    Rect frame = tooltip.frame();
    // Centres the tooltip on the bar: a bar at 300 and 200 wide with a tooltip 260 wide gives 300
    // + 100 - 130 = 270.
    frame.origin.x = onHolder.origin.x + onHolder.size.width / 2 - frame.size.width / 2;
    // The right limit is applied first and the left one last, so a tooltip wider than the screen
    // starts at its left edge. On a screen from 0 to 1152 a 260 wide tooltip goes no further right
    // than 892.
    frame.origin.x
        = std::max(screen.origin.x, std::min(frame.origin.x, screen.origin.x + screen.size.width - frame.size.width));
    // The empty space above the backing is subtracted so that the gap is measured to the visible
    // part. A bar ending at 50 puts the frame at 50 + 17 - 26 = 41 and the backing at 67.
    frame.origin.y = onHolder.origin.y + onHolder.size.height + kTooltipGapUnderBar - kTooltipBackingTop;
    tooltip.setFrame(frame);
}

void ISOTopHudController::energyBarClicked()
{
    auto views = this->views();
    if (!views || !views->isoLayer())
        return;
    // Kept in a field, unlike the other two tooltips, because timerTicked updates its text while
    // it is open.
    energyTooltipController = std::make_shared<EnergyTooltipController>();
    energyTooltipController->updateEnergyText(energyTooltipText());
    views->showPopover(energyTooltipController, *views->isoLayer());
    if (energyBar)
        placeTooltipUnderBar(*energyTooltipController->view(), *energyBar);
}

// The text is built once when the tooltip opens, so the controller needs no field here.
void ISOTopHudController::xpBarClicked()
{
    auto views = this->views();
    if (!views || !views->isoLayer())
        return;
    auto tooltip = std::make_shared<XPTooltipController>();
    tooltip->updateExperienceText(experienceTooltipText());
    views->showPopover(tooltip, *views->isoLayer());
    if (xpBar)
        placeTooltipUnderBar(*tooltip->view(), *xpBar);
}

void ISOTopHudController::reputationBarClicked()
{
    auto views = this->views();
    if (!views || !views->isoLayer())
        return;
    auto tooltip = std::make_shared<ReputionTooltipController>();
    tooltip->updateReputationText(reputationTooltipText());
    views->showPopover(tooltip, *views->isoLayer());
    if (reputationBar)
        placeTooltipUnderBar(*tooltip->view(), *reputationBar);
}

// Gold and silver open the same shop popup; the type in the dictionary tells them apart.
void ISOTopHudController::getGold()
{
    if (auto views = this->views())
        views->showPopup(names::kMonetizationView, nullptr, Value::dictionary({ { "type", kGoldShopType } }));
}

void ISOTopHudController::getSilver()
{
    if (auto views = this->views())
        views->showPopup(names::kMonetizationView, nullptr, Value::dictionary({ { "type", kSilverShopType } }));
}

void ISOTopHudController::getTimeCristal()
{
    if (auto views = this->views())
        views->showPopup(names::kNeedMoreCrystalPopup, nullptr, Value());
}

void ISOTopHudController::getMoreEnergyButtonPressed()
{
    if (auto views = this->views())
        views->showPopup(names::kNotEnoughEnergyPopUp, nullptr, Value());
}

void ISOTopHudController::moreGames()
{
    if (auto views = this->views())
        views->showPopup(names::kMoreGamesViewController, views->popupLayer().get());
}

void ISOTopHudController::gardenNameButtonPressed()
{
    auto host = m_host.lock();
    // During the tutorial the press is reported as a step before the popup is requested. The popup
    // opens with or without the tutorial.
    if (host && host->isTutorialMode())
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, kGardenNameTutorialStep }, { names::kStepModeKey, 1 } }));
    if (auto views = this->views())
        views->showPopup(names::kGardenNamePopup, nullptr, Value());
}

} // namespace tessaly
