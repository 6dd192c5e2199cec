/*
 * Shows the player's quests as a column of icons and carries a quest from tap to reward. A
 * refreshed list rebuilds the icons; a tap opens the intro, the reminder popup, the conclusion or
 * the collect, by the quest's state. Dialogues come back through viewClosed and server answers
 * through executionCompletedWithActionId, and closing the reward popup removes the quest.
 * m_concluded and m_collecting remember, by quest id, the conclusions read and the collects under
 * way. Banners on a timer invite taps, and guide arrows are found again by their tags.
 */
#include "quests/QuestUIManager.h"
#include "quests/QuestSession.h"

#include "foundation/StringUtils.h"
#include "quests/CharacterConversationController.h"
#include "quests/QuestManager.h"
#include "quests/QuestObject.h"
#include "quests/QuestPopupData.h"
#include "quests/QuestUIViewController.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "server/modelInterface/Utils.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <string>

namespace tessaly {

namespace {

// The turn of an arrow by its direction: 1 up, 2 down, 3 left, any other right.
double arrowAngle(int direction)
{
    switch (direction) {
    case 1: return -1.5708;
    case 2: return 1.5708;
    case 3: return 3.1416;
    default: return 0;
    }
}

Point arrowOffset(int direction)
{
    constexpr double d = QuestUIManager::kArrowDistance;
    switch (direction) {
    case 1: return { 0, -d };
    case 2: return { 0, d };
    case 3: return { d, 0 };
    case 4: return { -d, 0 };
    default: return { 0, 0 };
    }
}

// A descendant of the parent with the tag (the parent itself does not count).
View* taggedChild(View& parent, int tag)
{
    View* found = parent.viewWithTag(tag);
    return found == &parent ? nullptr : found;
}

} // namespace

std::shared_ptr<QuestUIManager> QuestUIManager::sharedInstance()
{
    return QuestSession::answer([](QuestSession& quests) { return quests.questUIManager(); });
}

std::shared_ptr<QuestUIManager> QuestUIManager::existingInstance()
{
    return QuestSession::answer([](QuestSession& quests) { return quests.objects().questHud; });
}

void QuestUIManager::removeQuestIcons()
{
    stopTimer();
    for (const auto& icon : questViewControllerArray)
        icon->removeViews();
    questViewControllerArray.clear();
}

QuestUIManager::QuestUIManager(std::weak_ptr<ServerSession> server, Hooks hooks, std::weak_ptr<ViewManager> views,
    std::weak_ptr<QuestManager> quests)
    : m_server(std::move(server))
    , m_hooks(std::move(hooks))
    , m_views(std::move(views))
    , m_quests(std::move(quests))
{
    // The closed popup's class name arrives as userInfo. popupClosed acts on it before the banners
    // are settled, since it may turn tapMeBannerShouldShow back on.
    m_popupClosedObserver = NotificationCenter::defaultCenter().observe(
        ViewManager::kViewManagerPopupClosed, nullptr, [this](const Notification& note) {
            if (note.userInfo.isString())
                popupClosed(note.userInfo.asString());
            showBannersAsAllowed();
        });
    m_popupQueueEmptyObserver = NotificationCenter::defaultCenter().observe(
        ViewManager::kViewManagerPopupQueueEmpty, nullptr, [this](const Notification&) {
            if (auto quests = m_quests.lock())
                quests->resumeConclusions();
        });
    m_popupShownObserver = NotificationCenter::defaultCenter().observe(
        ViewManager::kViewManagerPopupShown, nullptr, [this](const Notification&) { showBannersAsAllowed(); });
}

QuestUIManager::~QuestUIManager()
{
    if (timer)
        timer->invalidate();
}

void QuestUIManager::playSound(const char* sound) const
{
    auto views = m_views.lock();
    if (views && views->hooks().playSound)
        views->hooks().playSound(sound);
}

int QuestUIManager::currentMode() const
{
    return m_hooks.currentMode ? m_hooks.currentMode() : kNormalMode;
}

bool QuestUIManager::isBuildingDrawerVisible() const
{
    return m_hooks.isBuildingDrawerVisible && m_hooks.isBuildingDrawerVisible();
}

// ---- The icons

void QuestUIManager::questsRefreshed(const SortedQuests& quests)
{
    updateQuestUIManger(quests);
    // The icons were just made anew, so the banner rule has to be applied to their buttons again.
    showBannersAsAllowed();
    // The icons stand in front of the bars.
    if (auto views = m_views.lock())
        views->bringHUDsToFront();
}

void QuestUIManager::updateQuestUIManger(const SortedQuests& quests)
{
    TRACE_SCOPE(kTraceInfo, "quest icons");
    createQuestView(quests);
    initializeQuestUI();
    // Hiding works on the icons now in the array, so it must follow createQuestView, and each
    // refresh has to repeat it.
    if (m_hooks.gardenOwnershipState && m_hooks.gardenOwnershipState() == kNeighbourGarden)
        setQuestIconsVisibility(false);
}

// Replaces the whole column: up to kMaxRegularIcons regular quests, then up to kMaxCrystalIcons
// crystal ones. A list missing from the map counts as empty. The manager must be owned by a
// shared_ptr, or shared_from_this throws, so this cannot run from the constructor.
void QuestUIManager::createQuestView(const SortedQuests& quests)
{
    for (const auto& icon : questViewControllerArray)
        icon->removeViews();
    questViewControllerArray.clear();

    static const std::vector<std::shared_ptr<QuestObject>> none;
    auto listOf = [&quests](const char* name) -> const std::vector<std::shared_ptr<QuestObject>>& {
        auto found = quests.find(name);
        return found == quests.end() ? none : found->second;
    };
    std::vector<std::shared_ptr<QuestObject>> shown;
    const auto& regular = listOf(QuestManager::kRegularQuests);
    const auto& crystal = listOf(QuestManager::kCrystalQuests);
    for (std::size_t i = 0; i < regular.size() && i < kMaxRegularIcons; ++i)
        shown.push_back(regular[i]);
    for (std::size_t i = 0; i < crystal.size() && i < kMaxCrystalIcons; ++i)
        shown.push_back(crystal[i]);

    std::weak_ptr<QuestEventsDelegate> self = std::static_pointer_cast<QuestEventsDelegate>(shared_from_this());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& quest = shown[i];
        auto icon = std::make_shared<QuestUIViewController>(m_views, m_hooks.streamImage);
        // Icons stand kIconStep apart with no gap between the kinds: after two regular quests the
        // first crystal quest has i = 2 and stands at kIconTop + 2 * kIconStep.
        icon->initViewPosition({ 0, kIconTop + kIconStep * static_cast<double>(i) });
        icon->setQuestObject(quest);
        icon->setDelegate(self);
        icon->setIsShowTapMe(!anyQuestTappedOnce);
        if (quest->state == QuestObject::kStateNew) {
            icon->updateQuestIcon(quest->iconUrl1);
        } else if (quest->isCompleted) {
            icon->updateQuestIcon(quest->iconUrl1);
            icon->addCheckMark();
        } else {
            icon->updateQuestIcon(quest->iconUrl2);
        }
        questViewControllerArray.push_back(icon);
    }
    startTapMeBannerAnimation();
    // The start above runs one tick at once, and with timerCount left at 2 that tick already moves
    // on to the next icon; the index goes back so the first icon gets its turn.
    m_bannerIndex = 0;
}

void QuestUIManager::initializeQuestUI()
{
    if (m_iconsAnimated)
        return;
    for (const auto& icon : questViewControllerArray) {
        icon->initializeForAnimation();
        icon->startIconAnimation();
    }
    m_iconsAnimated = true;
}

void QuestUIManager::setQuestIconsVisibility(bool visible)
{
    for (const auto& icon : questViewControllerArray) {
        for (View* view : { static_cast<View*>(icon->iconButton.get()), static_cast<View*>(icon->tapMeButton.get()),
                 static_cast<View*>(icon->checkImageView.get()) })
            if (view)
                view->setHidden(!visible);
    }
}

// ---- Taps

void QuestUIManager::handleQuestViewEvents(Control&, QuestUIViewController& icon)
{
    // Holds the manager for the length of the tap, in case something the tap sets off lets go of
    // the last other reference.
    auto keep = shared_from_this();
    anyQuestTappedOnce = true;
    setTapMeBannerVisibility(false);
    stopTimer();
    // While a conclusion is on screen a tap does no more than quiet the banners, so no second
    // dialogue or collect starts over it.
    if (isOutroDialogueShownNow)
        return;
    playSound(sounds::kButtonClickYes);
    auto quest = icon.questObject;
    if (!quest)
        return;
    // Completion is tested before the state, so a quest finished while still new goes to its
    // conclusion and not to its intro.
    if (quest->isCompleted) {
        // A conclusion read once is not shown again: the tap goes on to the reward.
        if (m_concluded.contains(quest->questId))
            questCollectServiceCall(quest);
        else if (!quest->autoComplete)
            showOutroDialogues(quest);
        else
            showQuestReminderPopup(quest);
    } else if (quest->state != QuestObject::kStateNew) {
        showQuestReminderPopup(quest);
    } else {
        if (quest->introDialogues.empty())
            showQuestReminderPopup(quest);
        else
            showIntroDialogues(quest);
        // The intro is offered once: with kStateOpened set, the next tap on the unfinished quest
        // opens the reminder popup.
        icon.updateQuestIcon(quest->iconUrl2);
        quest->state = QuestObject::kStateOpened;
    }
    setTapMeBannerVisibility(false);
}

void QuestUIManager::openDialogue(const Value& data, int type)
{
    // One shared dialogue controller serves intro and conclusion; the type passed along lets
    // viewClosed tell which of them ended. The quest travels inside the data for the same reason.
    auto dialogue = CharacterConversationController::getInstance();
    dialogue->showNormalCharacterConversion(
        true, data, std::static_pointer_cast<CharacterConversationControllerDelegate>(shared_from_this()), type);
    auto views = m_views.lock();
    if (views && views->isoLayer()) {
        views->isoLayer()->addSubview(dialogue->view());
        ViewManager::setCustomFont(*dialogue->view());
    }
}

void QuestUIManager::showIntroDialogues(const std::shared_ptr<QuestObject>& quest)
{
    if (!quest)
        return;
    Value data = Value::dictionary({ { CharacterConversationController::kLeftCharacterKey, quest->introCharacter },
        { CharacterConversationController::kDescriptionKey, quest->introDialogues },
        { QuestPopupData::kQuestObjectKey, QuestPopupData::questValue(quest) } });
    openDialogue(data, kIntroType);
}

void QuestUIManager::showOutroDialogues(const std::shared_ptr<QuestObject>& quest)
{
    if (!quest)
        return;
    if (quest->outroDialogues.empty()) {
        // No conclusion to show: the quest is collected at once.
        m_concluded.insert(quest->questId);
        questCollectServiceCall(quest);
        return;
    }
    // Raised before the dialogue opens and lowered in viewClosed, so taps in between are held off.
    isOutroDialogueShownNow = true;
    Value data = Value::dictionary({ { CharacterConversationController::kLeftCharacterKey, quest->outroCharacter },
        { CharacterConversationController::kDescriptionKey, quest->outroDialogues },
        { QuestPopupData::kQuestObjectKey, QuestPopupData::questValue(quest) } });
    openDialogue(data, kOutroType);
}

// Takes over where openDialogue left off: an intro leads to the reminder popup, a conclusion to
// the collect. The conclusion flag is lowered even when the data holds no quest, or later icon
// taps would stay without effect.
void QuestUIManager::viewClosed(const Value& data, int type)
{
    auto quest = QuestPopupData::questFrom(data);
    if (type == kIntroType) {
        if (quest)
            showQuestReminderPopup(quest);
    } else if (type == kOutroType) {
        // The end of the conclusion collects the quest, whether it concluded by itself or the
        // player tapped it: a finished quest is paid once its conclusion has been read.
        isOutroDialogueShownNow = false;
        if (quest) {
            m_concluded.insert(quest->questId);
            questCollectServiceCall(quest);
        }
    }
}

// Starts the collect of a quest, or goes straight to its reward popup. With startTime 0 the popup
// opens and no action is sent; with 1 the action goes out and the popup waits for
// executionCompletedWithActionId.
void QuestUIManager::questCollectServiceCall(const std::shared_ptr<QuestObject>& quest)
{
    if (!quest)
        return;
    // One collect at a time per quest: a second tap while the answer is on its way does nothing.
    if (m_collecting.contains(quest->questId))
        return;
    if (quest->startTime < 1) {
        // The server paid it as it completed; the popup shows what it paid.
        showQuestRewardPopup(quest);
        return;
    }
    // The quest is held until the answer: the quest manager may drop it meanwhile.
    m_collecting[quest->questId] = quest;
    // The entry in m_collecting is made before the action runs, so an answer delivered during this
    // very call still finds its quest.
    ServerSession::of(m_server).actions()->executeActionId(kCollectActionId, QuestManager::kCollectAction,
        std::static_pointer_cast<ActionManagerDelegate>(shared_from_this()),
        Value::dictionary({ { "questId", quest->questId } }));
}

// Matches the answer to its quest by the reply's questId. The held quest comes first, and erasing
// its entry allows a new collect for that id; otherwise the quest manager's dictionary is
// searched.
void QuestUIManager::executionCompletedWithActionId(int actionId, const Value& object)
{
    if (actionId != kCollectActionId)
        return;
    const Value* id = object.isKeyed() ? object.find("questId") : nullptr;
    const std::string questId = id ? stringValueOf(*id) : std::string();
    std::shared_ptr<QuestObject> quest;
    if (auto held = m_collecting.find(questId); held != m_collecting.end()) {
        quest = held->second;
        m_collecting.erase(held);
    } else {
        if (auto quests = m_quests.lock())
            if (auto found = quests->questsDictionary.find(questId); found != quests->questsDictionary.end())
                quest = found->second;
    }
    if (!quest) {
        TRACE_LINE(kTraceWarn, "quest {} was collected but is not known here: no reward popup", questId);
        return;
    }
    showQuestRewardPopup(quest);
}

bool QuestUIManager::executionFailedWithActionId(int actionId, const Value&)
{
    TRACE_LINE(kTraceErr, "self={}, actionId={}", static_cast<const void*>(this), actionId);
    // The failed call's quest cannot be told from the reply; with one call out it is that one.
    if (actionId == kCollectActionId && m_collecting.size() == 1)
        m_collecting.clear();
    return false;
}

void QuestUIManager::showQuestReminderPopup(const std::shared_ptr<QuestObject>& quest)
{
    if (auto views = m_views.lock())
        views->showPopup(QuestReminderPopUp::kClassName, nullptr, QuestPopupData::forQuest(quest));
}

void QuestUIManager::showQuestRewardPopup(const std::shared_ptr<QuestObject>& quest)
{
    // Kept because the close notification brings just a class name: popupClosed takes the quest to
    // remove from here.
    currentRewardQuestObject = quest;
    if (auto views = m_views.lock())
        views->showPopup(QuestRewardPopUp::kClassName, nullptr, QuestPopupData::forQuest(quest));
}

// Finishes a quest when its reward popup closes; other popups are ignored. The quest is removed
// before the refresh is asked for, and its id leaves m_concluded, so a quest returning under the
// same id shows its conclusion again.
void QuestUIManager::popupClosed(const std::string& className)
{
    if (className != QuestRewardPopUp::kClassName || !currentRewardQuestObject)
        return;
    auto quests = m_quests.lock();
    if (quests)
        quests->removeQuest(currentRewardQuestObject->questId);
    m_concluded.erase(currentRewardQuestObject->questId);
    setTapMeBannerVisibility(true);
    if (quests)
        quests->refreashQuests();
}

// ---- Banners

void QuestUIManager::stopTimer()
{
    if (timer)
        timer->invalidate();
    timer.reset();
}

// Starts a round of banners at the first icon, ending any round under way so that two timers do
// not run together. Without a quest manager or quests, no new timer starts. The timer holds the
// manager weakly, and the first tick runs at once.
void QuestUIManager::startTapMeBannerAnimation()
{
    stopTimer();
    auto quests = m_quests.lock();
    if (!quests || quests->questsDictionary.empty())
        return;
    m_bannerIndex = 0;
    std::weak_ptr<QuestUIManager> weak = weak_from_this();
    timer = RunLoop::main().scheduleTimer(kBannerInterval, true, [weak](Timer&) {
        if (auto self = weak.lock())
            self->updateTimer();
    });
    updateTimer();
}

// Gives an icon two ticks before moving on. With two icons and timerCount at 1, ticks one and two
// start the banner of icon 0, three and four that of icon 1; the fourth brings m_bannerIndex to 2,
// which ends the round. While the banners are turned off a tick changes nothing, so the round
// keeps its place.
void QuestUIManager::updateTimer()
{
    if (!tapMeBannerShouldShow)
        return;
    const auto count = static_cast<int>(questViewControllerArray.size());
    if (m_bannerIndex < count) {
        questViewControllerArray[static_cast<std::size_t>(m_bannerIndex)]->startTapMeBanner();
        if (timerCount == 1) {
            timerCount = 2;
            return;
        }
        timerCount = 1;
        ++m_bannerIndex;
    }
    if (m_bannerIndex >= count) {
        m_bannerIndex = 0;
        // A finished round counts as a tap: icons built after it are told not to show the banner.
        anyQuestTappedOnce = true;
        stopTimer();
    }
}

// Settles the banners from two facts: the wish in tapMeBannerShouldShow and whether a popup is on
// screen. It has to run after either changes. Without a view manager the screen counts as
// uncovered.
void QuestUIManager::showBannersAsAllowed()
{
    auto views = m_views.lock();
    const bool covered = views && views->isAnyPopupOnScreen();
    for (const auto& icon : questViewControllerArray)
        if (icon->tapMeButton)
            icon->tapMeButton->setHidden(!tapMeBannerShouldShow || covered);
}

// The garden arrow is hidden along with the banners, and also when the garden is not in normal
// mode. Passing true does not bring a hidden arrow back.
void QuestUIManager::setTapMeBannerVisibility(bool visible)
{
    tapMeBannerShouldShow = visible;
    showBannersAsAllowed();
    auto views = m_views.lock();
    View* layer = views ? views->isoLayer().get() : nullptr;
    View* arrow = layer ? taggedChild(*layer, kGardenArrowTag) : nullptr;
    if (arrow && !(visible && currentMode() == kNormalMode))
        arrow->setHidden(true);
}

// ---- Arrows

void QuestUIManager::animateArrowBy(Point at, int direction, int repeatCount, View* parent, int tag)
{
    // A tag already present under the parent means its arrow is still there, so repeated requests
    // do not stack arrows.
    if (!parent || taggedChild(*parent, tag))
        return;
    if (currentMode() != kNormalMode || isBuildingDrawerVisible()) {
        TRACE_LINE(kTraceInfo, "arrow {} not drawn: the garden is not idle", tag);
        return;
    }
    auto image = Image::namedUncached(kArrowImage);
    const Size size = image ? image->size() : Size { 0, 0 };
    auto arrow = std::make_shared<ImageView>(image);
    // Centres the image on the point: at (100, 50) an image of 40 by 20 gets its origin at (80,
    // 40).
    arrow->setFrame({ at.x - size.width / 2, at.y - size.height / 2, size.width, size.height });
    arrow->setTag(tag);
    arrow->setAccessibilityIdentifier("questArrow-" + std::to_string(tag));
    arrow->setUserInteractionEnabled(false);
    arrow->setTransform(AffineTransform::rotation(arrowAngle(direction)));
    parent->addSubview(arrow);

    std::weak_ptr<QuestUIManager> weak = weak_from_this();
    // The animation is named after the tag, which is how animationDidStop knows the arrow to
    // remove; the manager keeps no pointer to it.
    View::beginAnimations(std::to_string(tag));
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationDuration(kArrowSeconds);
    View::setAnimationRepeatAutoreverses(true);
    View::setAnimationRepeatCount(repeatCount);
    View::setAnimationDidStop([weak](const std::string& name, bool finished, const Value&) {
        if (auto self = weak.lock())
            self->animationDidStop(name, finished);
    });
    const Point offset = arrowOffset(direction);
    // Set inside the animation block, this centre is the far end of the swing, from which the
    // arrow autoreverses to its starting point.
    arrow->setCenter({ at.x + offset.x, at.y + offset.y });
    View::commitAnimations();
}

// Reads the tag back from the animation's name and searches that tag's layer, so an arrow must
// hang under isoLayer for kGardenArrowTag or popupLayer for kPopupArrowTag to be found. One
// already gone is passed over.
void QuestUIManager::animationDidStop(const std::string& animationName, bool)
{
    auto views = m_views.lock();
    if (!views)
        return;
    View* layer = nullptr;
    int tag = 0;
    if (animationName == std::to_string(kGardenArrowTag)) {
        layer = views->isoLayer().get();
        tag = kGardenArrowTag;
    } else if (animationName == std::to_string(kPopupArrowTag)) {
        layer = views->popupLayer().get();
        tag = kPopupArrowTag;
    }
    if (View* arrow = layer ? taggedChild(*layer, tag) : nullptr)
        arrow->removeFromSuperview();
}

} // namespace tessaly
