/*
 * Runs the tutorial as a machine of numbered steps, each with a show half and a clean-up half. A
 * dictionary with a step and a mode enters through dispatch, which ignores it outside tutorial
 * mode; showing puts up a bubble, an overlay or a popup, and clean-up takes it down and often
 * shows the following step in the same call. Certain clean-ups also save a stage, which
 * resumeStepForStage turns back into a starting step. The flags m_primaryAnubisReady and
 * m_secondAnubisHandled join two events that can come in either order: the building falling due
 * and step 23 being finished.
 */
#include "quests/TutorialManager.h"
#include "quests/QuestSession.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "quests/ActionObject.h"
#include "quests/ITutorialHost.h"
#include "quests/QuestObject.h"
#include "quests/QuestPopupData.h"
#include "quests/QuestReminderPopUp.h"
#include "quests/QuestRewardPopUp.h"
#include "quests/QuestRewardVO.h"
#include "quests/TutorialConversationController.h"
#include "quests/TutorialStepTable.h"
#include "quests/TutorialViewController.h"
#include "quests/UpdateTutorialStageAction.h"
#include "quests/WelcomePopUp.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/GameServices.h"
#include "server/modelInterface/IGameScreens.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/player/UserModel.h"
#include "server/texts/UITextManager.h"
#include "server/vo/DecorationVO.h"
#include "server/vo/LevelDefinitionVO.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"

#include <algorithm>
#include <vector>

namespace tessaly {

namespace {

constexpr const char* kMoreNeighboursTexts = "GetMoreNeighborPopup";
constexpr const char* kTutorialQuestTitle = "TutorialStep_18_Quest1.qTitle";
constexpr const char* kQuestButtonArt = "quest_zezadad.png";
constexpr const char* kPageViewPrefix = "new_user_flow";
constexpr int kStageActionId = 1;
// Stands in for the host's zoom when there is no host, and is the zoom phones return to at step
// 26.
constexpr float kUsualPhoneZoom = 1.4f;
constexpr double kQuestButtonScale = 0.8;

// A text that is not found comes back as its own key, so the gap shows on screen instead of as an
// empty label.
std::string tutorialText(const char* key)
{
    return UITextManager::getTutorialTextByKey(key).value_or(key);
}

// The pointer is borrowed from the view manager's layer; use it at once and do not keep it. Null
// means no manager or no such layer.
View* tutorialLayer(const std::shared_ptr<ViewManager>& views, TutorialStepTable::Layer layer)
{
    if (!views)
        return nullptr;
    switch (layer) {
    case TutorialStepTable::Layer::Garden: return views->isoLayer().get();
    case TutorialStepTable::Layer::Scene: return views->hogLayer().get();
    case TutorialStepTable::Layer::Popups: return views->popupLayer().get();
    }
    return nullptr;
}

// Opens a popup by name on the popup layer; a popup the game does not know is traced, not shown.
void showTutorialPopup(const std::shared_ptr<ViewManager>& views, const char* className, const Value& data)
{
    if (!views || !views->hasPopupClass(className)) {
        TRACE_LINE(kTraceErr, "tutorial popup {} is not available", className);
        return;
    }
    if (!views->showPopup(className, nullptr, data))
        TRACE_LINE(kTraceWarn, "tutorial popup {} did not open", className);
}

std::shared_ptr<ActionObject> tutorialQuestAction(
    const char* descriptionKey, const char* type, std::string value, int done)
{
    auto action = std::make_shared<ActionObject>();
    action->description = tutorialText(descriptionKey);
    action->actionType = type;
    action->actionValue = std::move(value);
    action->completedCount = done;
    return action;
}

// The reputation the tutorial's statue brings (0 when its definition is not known).
int tutorialStatueReputation(ServerSession& server)
{
    auto game = server.model<GameModel>();
    if (!game || !game->decorationDefinitionDictionary())
        return 0;
    // The first definition with the name wins. A missing reputation counts as 0 and a negative one
    // is raised to 0, which makes tutorialQuest use its fixed figures.
    for (const auto& [kind, definitions] : *game->decorationDefinitionDictionary())
        for (const auto& definition : definitions)
            if (definition && definition->name == names::kTutorialBuilding)
                return std::max(0, intValueOf(Value(definition->reputation.value_or("0"))));
    return 0;
}

} // namespace

std::shared_ptr<TutorialManager> TutorialManager::sharedInstance()
{
    return QuestSession::answer([](QuestSession& quests) { return quests.tutorialManager(); });
}

// Reads the stored pointer as it is, so it can be null before a manager has been made;
// skipButtonTouched tests for that.
std::shared_ptr<TutorialManager> TutorialManager::existingInstance()
{
    return QuestSession::answer([](QuestSession& quests) { return quests.objects().tutorial; });
}

// Both are held weakly, so the manager keeps neither the session nor the views alive and looks
// them up again at each use.
TutorialManager::TutorialManager(std::weak_ptr<ServerSession> server, std::weak_ptr<ViewManager> views)
    : m_server(std::move(server))
    , m_views(std::move(views))
{
}

TutorialManager::~TutorialManager() = default;

// Maps a saved stage to the step to resume at. Stages below 13, such as the 11 and 12 saved after
// steps 1 and 3, start again from the first step; 14, saved after step 15, resumes at 16. Stage 16
// goes to 28, past the 26 that the clean-up of 25 shows.
int TutorialManager::resumeStepForStage(int stage)
{
    switch (stage) {
    case 13: return 13;
    case 14: return 16;
    // The wait for the building: the tap-to-finish step follows once it is due.
    case 15: return 24;
    case 16: return 28;
    default: return stage >= 17 ? kLastStep : kFirstStep;
    }
}

// Sets the flags that the clean-ups of 22 and 23 would have set. With m_secondAnubisHandled true,
// tutorialBuildingDue moves on by itself when the building is due, and m_resumedAfterPurchase
// makes step 25 turn the overlay's touches back on.
void TutorialManager::resumeAfterPurchase()
{
    m_primaryAnubisStamped = true;
    m_secondAnubisHandled = true;
    m_resumedAfterPurchase = true;
}

// ---- Dispatch

void TutorialManager::TutorialStepNotificationObserver(const Notification& notification)
{
    dispatch(notification.userInfo);
}

void TutorialManager::TutorialStepObserverLocal(const Value& info)
{
    dispatch(info);
}

void TutorialManager::dispatch(const Value& info)
{
    auto game = host();
    // After endTutorial turns the mode off, late notifications stop here.
    if (!game || !game->isTutorialMode())
        return;
    const Value* stepValue = info.isKeyed() ? info.find(names::kTutorialStepKey) : nullptr;
    const Value* modeValue = info.isKeyed() ? info.find(names::kStepModeKey) : nullptr;
    // Both keys are required, and a mode other than show or clean-up does nothing.
    if (!stepValue || !modeValue)
        return;
    const int step = intValueOf(*stepValue);
    const int mode = intValueOf(*modeValue);
    if (mode == kShowMode)
        ShowTutorialStep(step);
    else if (mode == kCleanUpMode)
        CleanUpTutorialStep(step);
}

// Runs the next show before returning, so callers must first take down their own views and set any
// flag that later steps read. It goes through dispatch and so obeys the same tutorial-mode test.
void TutorialManager::showNext(int step)
{
    TutorialStepObserverLocal(Value::dictionary(
        { { names::kTutorialStepKey, Value::integer(step) }, { names::kStepModeKey, Value::integer(kShowMode) } }));
}

// Each save uses the same action id, and the local list keeps the stages in the order they were
// saved.
void TutorialManager::saveStage(const char* stage)
{
    m_savedStages.emplace_back(stage);
    ServerSession::of(m_server).actions()->execute<UpdateTutorialStageAction>(kStageActionId, {}, { .stage = stage });
}

// ---- Show

void TutorialManager::ShowTutorialStep(int step)
{
    auto game = host();
    if (step > 0 && game)
        game->reportTutorialStep(step);
    TRACE_LINE(kTraceInfo, "self={}, step={}", static_cast<const void*>(this), step);
    // Set before the range test, so a step outside the range still becomes the current one, which
    // skipButtonTouched reads.
    m_currentTutorialStep = step;
    if (game)
        game->trackPageview(std::string(kPageViewPrefix) + ":" + std::to_string(m_currentTutorialStep));
    if (step < kFirstStep || step > kLastStep)
        return;

    switch (TutorialStepTable::kindOf(step)) {
    case TutorialStepTable::Kind::Bubble: showBubbleStep(step); return;
    case TutorialStepTable::Kind::Overlay: showOverlayStep(step); return;
    case TutorialStepTable::Kind::Other: break;
    }

    switch (step) {
    case 0:
        if (game)
            game->panCamera(100, 0);
        showTutorialPopup(m_views.lock(), WelcomePopUp::kClassName, Value());
        break;
    case 3: TRACE_LINE(kTraceInfo, "Garden info popup shown...."); break;
    case 15: {
        auto user = ServerSession::of(m_server).user();
        auto level = user ? user->currentLevelDefinition() : nullptr;
        Value levelDef = level ? Value::object("LevelDefinitionVO", Dictionary {}, level) : Value();
        if (const auto& screens = ServerSession::of(m_server).game().screens)
            screens->addQueuedPopup(UserModel::kLevelUpPopup, Value::dictionary({ { "levelDef", levelDef } }));
        else
            TRACE_LINE(kTraceErr, "no screens: the level-up popup of the tutorial is not queued");
        break;
    }
    case 18:
        showTutorialPopup(m_views.lock(), QuestReminderPopUp::kClassName,
            QuestPopupData::forQuest(tutorialQuest(ServerSession::of(m_server))));
        break;
    case 26: {
        if (game && !ProgramSettings::isPadDevice())
            game->setZoom(kUsualPhoneZoom);
        // The finished statue's present of silver is the server's: the stage saved as this step
        // shows pays it, and the bars show it when that reply's progress record arrives.
        break;
    }
    case 29:
        if (game) {
            game->panCamera(0, 0);
            game->refreshTapToFinishPopovers();
        }
        showTutorialPopup(
            m_views.lock(), QuestRewardPopUp::kClassName, QuestPopupData::forQuest(tutorialRewardQuest()));
        break;
    case 30:
        showTutorialPopup(m_views.lock(), names::kAddMoreNeighborPopUp,
            Value::dictionary(
                { { "headerText", UITextManager::getUITextByKey("title", kMoreNeighboursTexts).value_or("") },
                    { "descriptionText", UITextManager::getUITextByKey("desc", kMoreNeighboursTexts).value_or("") } }));
        break;
    default: break;
    }
}

void TutorialManager::showBubbleStep(int step)
{
    const TutorialStepTable::BubbleRow* row = TutorialStepTable::bubbleRow(step);
    if (step == 7) {
        // The scene list's overlay may still be up.
        if (auto overlay = TutorialViewController::getInstanceIfMade())
            overlay->removeSelfFromSuperView();
    }
    auto bubble = TutorialConversationController::getInstance();
    // This reloads the bubble's view, so the view must be fetched and added to the layer after it,
    // not before.
    bubble->showCharacterConversionWithData(TutorialStepTable::bubbleData(step));
    View* layer = tutorialLayer(m_views.lock(), row->layer);
    if (layer && bubble->isViewLoaded())
        layer->addSubview(bubble->view());
    else
        TRACE_LINE(kTraceErr, "tutorial step {}: no layer for its bubble", step);
}

void TutorialManager::showOverlayStep(int step)
{
    const TutorialStepTable::OverlayRow* row = TutorialStepTable::overlayRow(step);
    auto game = host();
    const bool pad = ProgramSettings::isPadDevice();
    Value data = TutorialStepTable::overlayData(
        step, pad, ViewManager::screenWidthPoints(), game ? game->zoom() : kUsualPhoneZoom);
    // On phones step 6 appends the bubble's next-button text to the title; when that text is
    // missing the title stays as it was.
    if (step == 6 && !pad) {
        data.set(TutorialStepTable::kTitleKey,
            stringValueOf(data[TutorialStepTable::kTitleKey])
                + UITextManager::getPanelTextByKey("3", TutorialConversationController::kClassName).value_or(""));
    }
    View* layer = tutorialLayer(m_views.lock(), row->layer);
    if (step == 16 && layer)
        addQuestButton(*layer);
    auto overlay = TutorialViewController::getInstance();
    overlay->showCharacterConversionWithData(data);
    if (layer)
        layer->addSubview(overlay);
    else
        TRACE_LINE(kTraceErr, "tutorial step {}: no layer for its overlay", step);
    if (step == 24) {
        // The building is bought: the garden takes touches while it rises (the purchase turned
        // the overlay's handling off in the run that bought it), and the hole stands over it.
        overlay->setUserInteractionEnabled(false);
        if (game) {
            // Weak, because the overlay holds this function and may outlive the host; once the
            // host is gone no frame is given.
            std::weak_ptr<ITutorialHost> weakHost = game;
            overlay->setTargetFrame([weakHost]() -> std::optional<Rect> {
                auto host = weakHost.lock();
                return host ? host->tutorialBuildingFrame() : std::nullopt;
            });
        }
    } else if (step == 25 && m_resumedAfterPurchase) {
        // Over the tap-to-finish itself: a touch beside it is the overlay's.
        overlay->setUserInteractionEnabled(true);
    }
    // The hole stands over the control the step names wherever the device's layout put it, and
    // follows it; the table's geometry holds while the control is not on screen yet.
    if (const char* target = row->target) {
        // The overlay keeps this function, so a strong pointer would make the overlay own itself.
        // The target is copied as a bare pointer and relies on the table's string staying alive.
        std::weak_ptr<View> weakOverlay = overlay;
        overlay->setTarget([weakOverlay, target]() -> View* {
            auto shown = weakOverlay.lock();
            View* top = shown ? shown->superview() : nullptr;
            // Climbs to the topmost view, since the control may sit in a different layer from the
            // overlay.
            while (top && top->superview())
                top = top->superview();
            return top ? TutorialStepTable::findTarget(*top, target) : nullptr;
        });
    }
    if (step == kPlacementStep) {
        // The statue being placed and the popover's other buttons stay in sight: the guide's box
        // and the arrow keep off them.
        std::weak_ptr<View> weakOverlay = overlay;
        std::weak_ptr<ITutorialHost> weakHost = game;
        // Gives up to two rectangles, the preview and the popover; an expired host, a missing
        // preview or a hidden popover adds none.
        overlay->setKeepClear([weakOverlay, weakHost]() {
            std::vector<Rect> clear;
            if (auto host = weakHost.lock())
                if (auto preview = host->tutorialPreviewFrame())
                    clear.push_back(*preview);
            auto shown = weakOverlay.lock();
            View* top = shown ? shown->superview() : nullptr;
            while (top && top->superview())
                top = top->superview();
            if (View* popover = top ? TutorialStepTable::findTarget(*top, kPlacementPopover) : nullptr;
                popover && !popover->isHidden() && popover->superview())
                clear.push_back(popover->convertRectTo(popover->bounds(), nullptr));
            return clear;
        });
    }
}

void TutorialManager::addQuestButton(View& layer)
{
    // Removes the earlier button with this tag, so showing step 16 again leaves one button and not
    // two.
    if (View* old = layer.viewWithTag(kQuestButtonTag))
        old->removeFromSuperview();
    auto button = std::make_shared<Button>();
    auto picture = Image::namedUncached(kQuestButtonArt);
    const Size size = picture ? picture->size() : Size { 0, 0 };
    button->setImage(picture);
    button->setFrame({ 30, ProgramSettings::isPadDevice() ? 100.0 : 140.0, size.width * kQuestButtonScale,
        size.height * kQuestButtonScale });
    button->setTag(kQuestButtonTag);
    button->setAccessibilityIdentifier("tutorialQuestButton");
    // The button's handler may outlive the manager, so it locks a weak pointer and does nothing
    // once the manager is gone.
    std::weak_ptr<TutorialManager> weak = weak_from_this();
    button->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock())
                self->questButtonPressed();
        },
        ControlEventTouchUpInside);
    layer.addSubview(button);
}

std::shared_ptr<QuestObject> TutorialManager::tutorialQuest(ServerSession& server)
{
    auto quest = std::make_shared<QuestObject>();
    quest->questName = QuestRewardPopUp::kTutorialQuest;
    quest->title = tutorialText(kTutorialQuestTitle);
    quest->hint = "";
    quest->actionsDictionary["1"] = tutorialQuestAction("TutorialStep_18_Quest1.action1Text", "3", "1", 0);
    // The quest is done when the statue stands: it asks for the reputation the statue brings the
    // player to, and counts from the player's reputation now.
    auto user = server.user();
    // A negative reputation counts as 0. With a reputation of 30 and a statue worth 50 the goal is
    // 80 and the progress 30, the same pair as the fixed figures used when the statue's value is
    // unknown.
    const int reputation = user ? std::max(0, user->reputation()) : 0;
    const int statue = tutorialStatueReputation(server);
    quest->actionsDictionary["2"] = statue > 0
        ? tutorialQuestAction(
            "TutorialStep_18_Quest1.action2Text", "2", std::to_string(reputation + statue), reputation)
        : tutorialQuestAction("TutorialStep_18_Quest1.action2Text", "2", "80", 30);
    return quest;
}

// Only fills the popup of step 29; nothing is credited to the player here.
std::shared_ptr<QuestObject> TutorialManager::tutorialRewardQuest()
{
    auto quest = std::make_shared<QuestObject>();
    quest->title = tutorialText(kTutorialQuestTitle);
    quest->questName = QuestRewardPopUp::kTutorialQuest;
    auto reward = std::make_shared<QuestRewardVO>();
    reward->reward_type = std::string(questRewardCode(QuestRewardType::Silver));
    reward->reward_value = "2000";
    quest->rewardsDictionary["100100"] = reward;
    return quest;
}

void TutorialManager::questButtonPressed()
{
    // Removed here because the jump to 17 bypasses the clean-up switch, and the case for 16 there
    // removes no overlay.
    if (auto overlay = TutorialViewController::getInstanceIfMade())
        overlay->removeSelfFromSuperView();
    showNext(17);
}

// The first call records that the building is due; later calls only restore the stacking order. If
// step 23 is already finished, the first call posts the clean-up of 24, which shows 25; if not,
// the clean-up of 23 sees m_primaryAnubisReady and shows 25 itself. Both orders end at step 25.
void TutorialManager::tutorialBuildingDue(View& gardenLayer, View& tapToFinishView, View* placementPopover)
{
    const auto toFront = [](View* view) {
        if (view && view->superview())
            view->superview()->bringSubviewToFront(view);
    };
    auto overlay = TutorialViewController::getInstanceIfMade();
    if (m_primaryAnubisReady) {
        // Each call lifts a view over its siblings, so among views in one layer the bubble ends in
        // front of the overlay and the overlay in front of the building.
        toFront(gardenLayer.viewWithTag(kReadyBuildingTag));
        toFront(overlay.get());
        if (auto bubble = TutorialConversationController::getInstanceIfMade(); bubble && bubble->isViewLoaded())
            toFront(bubble->view().get());
        return;
    }
    m_primaryAnubisReady = true;
    // The tag lets later calls find this view again through gardenLayer.
    tapToFinishView.setTag(kReadyBuildingTag);
    if (m_secondAnubisHandled) {
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, Value::integer(24) },
                { names::kStepModeKey, Value::integer(kCleanUpMode) } }));
        return;
    }
    toFront(placementPopover);
    toFront(overlay.get());
}

// ---- Clean-up

void TutorialManager::CleanUpTutorialStep(int step)
{
    // The lookups use only instances already made, so cleaning up never creates a bubble or an
    // overlay.
    auto removeBubble = [] {
        if (auto bubble = TutorialConversationController::getInstanceIfMade())
            bubble->removeSelfFromSuperView();
    };
    auto removeOverlay = [] {
        if (auto overlay = TutorialViewController::getInstanceIfMade())
            overlay->removeSelfFromSuperView();
    };
    switch (step) {
    case 0:
        TRACE_LINE(kTraceInfo, "Get Started Closed..................................");
        showNext(1);
        break;
    case 1:
        removeBubble();
        showNext(2);
        saveStage("11");
        break;
    case 2:
        // Without the fade: the garden-name popup opens at once.
        if (auto overlay = TutorialViewController::getInstanceIfMade())
            overlay->removeFromSuperview();
        showNext(3);
        break;
    case 3:
        showNext(4);
        saveStage("12");
        break;
    case 4:
    case 7:
    case 8:
    case 14:
    case 17:
    case 28:
        removeBubble();
        showNext(step + 1);
        break;
    // Steps 5, 6, 10 and 21 end without naming a successor; showing the next one is left to
    // another dispatch.
    case 5: removeOverlay(); break;
    case 6:
        removeOverlay();
        removeBubble();
        break;
    case 9:
    case 20:
    case 24:
        removeOverlay();
        showNext(step + 1);
        break;
    case 10: removeBubble(); break;
    case 11:
    case 13:
    case 16:
    case 18:
    case 19:
    case 26:
    case 27: showNext(step + 1); break;
    case 12:
        removeBubble();
        if (auto game = host())
            game->hideHOGScene();
        showNext(13);
        break;
    case 15:
        showNext(16);
        saveStage("14");
        break;
    case 21: removeOverlay(); break;
    case 22:
        removeOverlay();
        m_primaryAnubisStamped = true;
        showNext(23);
        saveStage("15");
        break;
    case 23:
        removeOverlay();
        // Set before showNext so that a building that falls due from now on advances step 24
        // itself. If it is already due, 24 would have nothing to wait for and is passed over for
        // 25.
        m_secondAnubisHandled = true;
        showNext(m_primaryAnubisReady ? 25 : 24);
        break;
    case 25:
        removeOverlay();
        showNext(26);
        saveStage("16");
        break;
    case 29:
        // The button added for step 16 stays through the steps between and goes now; it is found
        // by its tag because no pointer to it is kept.
        if (auto views = m_views.lock(); views && views->isoLayer()) {
            if (View* button = views->isoLayer()->viewWithTag(kQuestButtonTag))
                button->removeFromSuperview();
        }
        showNext(30);
        saveStage("17");
        break;
    case 30: endTutorial(); break;
    default: break;
    }
}

void TutorialManager::endTutorial()
{
    auto game = host();
    if (!game)
        return;
    // Turned off first, so dispatch ignores steps from here on and the loop and the quest refresh
    // start outside tutorial mode.
    game->setIsTutorialMode(false);
    game->startGameplayLoop();
    game->refreashQuests();
    game->setRefreashQuestLater(false);
}

// No step waits for an action to finish, so a completion changes nothing.
void TutorialManager::executionCompletedWithActionId(int, const Value&) { }

} // namespace tessaly
