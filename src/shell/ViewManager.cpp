/*
 * Shows popups in two ways: at once, recorded by class name in m_popups, or through a queue that
 * puts up one at a time and keeps the one on screen as its entry 0. Both make panels through the
 * registered factories. A panel's closing notification comes back here, where the panel is known
 * by its address, taken down and followed by the next queued or waiting popup. setRootView builds
 * the layers the popups stand on and has to run before they can appear there; switchToMode moves
 * touches between garden and scene and releases the popups held for either.
 */
#include "shell/ViewManager.h"

#include "foundation/ConsoleLog.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "server/Logger/TraceLog.h"
#include "server/ServerSession.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/BasePanel.h"
#include "shell/ShellSession.h"
#include "shell/popups/CustomPopoverController.h"
#include "shell/settings/SettingsMenuViewController.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessaly {

namespace {

// Keeps the first three characters of the printed number and drops a point left at the end, so
// digits are cut, not rounded: 1.29 gives "1.2", 12.345 gives "12." and then "12", 123.4 gives
// "123".
std::string shortForm(double value, const char* suffix)
{
    char printed[64];
    std::snprintf(printed, sizeof printed, "%f", value);
    std::string text(printed, 3);
    if (text[2] == '.')
        text.resize(2);
    return text + suffix;
}

void applyGameFont(Label& label)
{
    const Font& font = label.font();
    std::string lower = font.name();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::string wanted = ViewManager::kGameFont;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The names are compared without regard to case, so a label already in the game font is left
    // alone; another keeps its size and changes its font name.
    if (lower != wanted)
        label.setFont(Font(ViewManager::kGameFont, font.size()));
}

} // namespace

std::shared_ptr<ViewManager> ViewManager::sharedInstance()
{
    return ShellSession::viewManager();
}

ServerSession& ViewManager::server() const
{
    return ServerSession::of(m_server);
}

ServerSession& ViewManager::serverOf(const std::weak_ptr<ViewManager>& views)
{
    // A manager gone, or never made, hands on no session of its own.
    std::weak_ptr<ServerSession> server;
    if (auto manager = views.lock())
        server = manager->m_server;
    return ServerSession::of(server);
}

ViewManager::ViewManager()
{
    m_loadingScreen = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    if (!ProgramSettings::isPadDevice())
        m_loadingScreen->setTransform(AffineTransform::scale(3, 3));
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(BasePanel::kPopupClosed, nullptr, this,
        [this](const Notification& notification) { popupClosedNotification(notification.sender); });
    center.addObserver(kInactivateIsoLayer, nullptr, this, [this](const Notification&) { makeIsoLayerInactive(); });
    center.addObserver(kActivateIsoLayer, nullptr, this, [this](const Notification&) { makeIsoLayerActive(); });
    // The queue posts its own entries, alive for the whole synchronous delivery.
    center.addObserver(kAwardPopup, nullptr, this, [this](const Notification& notification) {
        if (notification.sender)
            showAwardEffect(*static_cast<const AwardEffectQueueObject*>(notification.sender));
    });
}

ViewManager::~ViewManager()
{
    // The observers capture a bare `this`; left registered, a later notification would call into a
    // destroyed manager.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ViewManager::registerPopupClass(std::string className, Factory factory)
{
    // Registering a name again replaces its earlier factory.
    m_classes[std::move(className)] = std::move(factory);
}

bool ViewManager::hasPopupClass(const std::string& className) const
{
    auto it = m_classes.find(className);
    // A name entered with an empty factory counts as not registered, here as in popupClassNames()
    // and make().
    return it != m_classes.end() && it->second;
}

std::vector<std::string> ViewManager::popupClassNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, factory] : m_classes)
        if (factory)
            names.push_back(name);
    return names;
}

// Makes a panel without recording, initialising or showing it; that is left to the caller. A
// registered factory wins over `fallback`, which serves a name that has none.
std::shared_ptr<BasePanel> ViewManager::make(const std::string& className, const Factory& fallback) const
{
    auto it = m_classes.find(className);
    const Factory& factory = it != m_classes.end() && it->second ? it->second : fallback;
    if (!factory) {
        // A forgotten registration: whoever asked gets no popup and must not be left guessing why.
        ConsoleLog::error(fmt::format("no popup is registered as {}: nothing opens", className));
        return nullptr;
    }
    auto panel = factory();
    if (panel) {
        // Name and manager are set before the caller runs the initialiser, so that the initialiser
        // can already use them.
        panel->setClassName(className);
        // A manager not held by a shared pointer (a test's on the stack) leaves its panels none.
        panel->setViewManager(std::const_pointer_cast<ViewManager>(weak_from_this().lock()));
    }
    return panel;
}

// ---- Utilities

double ViewManager::screenWidthPoints()
{
    return ProgramSettings::isPadDevice() ? kPadScreenWidth : kWideScreenWidth;
}

std::string ViewManager::getCommaSeparatedString(long long value)
{
    const bool negative = value < 0;
    // Negating the smallest long long would overflow, so 1 is added before the negation and again,
    // unsigned, after it: -5 becomes -4, then 4, then 5.
    std::string digits = std::to_string(negative ? -(value + 1) + 1ULL : static_cast<unsigned long long>(value));
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

// Millions begin above 100,000, not at a million: 250000 is 0.25 million and prints "0.2M", while
// 100000 is not above the limit and prints "100K". 1500 prints "1.5K"; 1000 and less, negative
// values included, keep their plain digits.
std::string ViewManager::getNumbersShortForm(long long value)
{
    const double millions = double(value) / 1000000.0;
    if (millions > 0.1)
        return shortForm(millions, "M");
    const double thousands = double(value) / 1000.0;
    if (thousands > 1)
        return shortForm(thousands, "K");
    return std::to_string(value);
}

// Goes down through plain views and stops at a label or button, whose own subviews are not
// visited. The view passed in is not changed itself, even when it is a label.
void ViewManager::setCustomFont(View& view)
{
    for (const auto& sub : view.subviews()) {
        if (auto* label = dynamic_cast<Label*>(sub.get()))
            applyGameFont(*label);
        else if (auto* button = dynamic_cast<Button*>(sub.get()))
            applyGameFont(button->titleLabel());
        else
            setCustomFont(*sub);
    }
}

void ViewManager::setCustomFontAndShadow(View& view)
{
    setCustomFont(view);
}

// Scales the frames of the views below `view`, not its own. A frame is relative to its parent, so
// one factor per view is enough: with 0.5, {10, 20, 100, 40} becomes {5, 10, 50, 20}. A second
// call scales the result again.
void ViewManager::resetPositionsForView(View& view, double factor)
{
    for (const auto& sub : view.subviews()) {
        resetPositionsForView(*sub, factor);
        const Rect f = sub->frame();
        sub->setFrame({ f.origin.x * factor, f.origin.y * factor, f.size.width * factor, f.size.height * factor });
    }
}

std::optional<Point> ViewManager::settingsMenuOrigin(int layerType, bool isPadDevice)
{
    if (layerType == kGardenLayerType)
        return isPadDevice ? Point { 978, 38 } : Point { 1086, 50 };
    if (layerType == kSceneLayerType)
        // On the phone its right edge stays within the screen's last pixel.
        return isPadDevice ? Point { 978, 6 } : Point { 1094, 0 };
    // No origin for other layer types: adjustSettingsMenuFor() then leaves the menu where it is.
    return std::nullopt;
}

// ---- Popups opened at once

ViewManager::Opening ViewManager::openingWithData(const Value& data)
{
    // The data is captured by value because the opening may run long after this call, from the
    // queue or the waiting list. The empty factory means that the class must be registered.
    return { {}, [data](BasePanel& panel) { return panel.initWithDict(data); } };
}

std::shared_ptr<BasePanel> ViewManager::showPopup(const std::string& className, View* parent, const Value& data)
{
    return open(className, parent, openingWithData(data));
}

// Opens a popup with sound, or puts it in the waiting list when one of the same name is on record
// and refuses to be replaced. Null therefore means either that it waits or that it could not be
// made or initialised.
std::shared_ptr<BasePanel> ViewManager::open(const std::string& className, View* parent, Opening opening)
{
    TRACE_SCOPE(kTraceInfo, "name={}", className);
    if (auto it = m_popups.find(className); it != m_popups.end() && it->second->refusesReplacement()) {
        TRACE_LINE(kTraceInfo, "{} waits behind the one on screen", className);
        // The parent is held weakly, so the wait does not keep it alive. The flag beside it lets
        // openWaiting() tell a parent that has gone from a popup meant for the popup layer.
        m_waiting.push_back({ className, parent ? parent->weak_from_this() : std::weak_ptr<View>(), parent != nullptr,
            std::move(opening) });
        return nullptr;
    }
    if (m_hooks.setSoundEffectVolume)
        m_hooks.setSoundEffectVolume(kPopupSoundVolume);
    if (m_hooks.playSound)
        m_hooks.playSound(sounds::kWindowOpen);
    return placePopup(className, parent, opening.make, opening.initialise);
}

// Goes straight to placePopup(): it plays no sound and does not ask whether the popup on record
// refuses replacement, so that one is replaced.
std::shared_ptr<BasePanel> ViewManager::showPopup(const std::string& className, View* parent)
{
    return placePopup(className, parent, {}, [](BasePanel& panel) { return panel.init(); });
}

// Replaces a popup of the same name, makes the new one, initialises it and puts it under `parent`
// (or the popup layer).
std::shared_ptr<BasePanel> ViewManager::placePopup(const std::string& className, View* parent, const Factory& factory,
    const std::function<bool(BasePanel&)>& initialise)
{
    // The old popup goes before the new one is made, so it is gone even if the new one then fails.
    // Its replacement posts no kViewManagerPopupClosed here.
    if (auto it = m_popups.find(className); it != m_popups.end()) {
        it->second->view()->removeFromSuperview();
        retire(std::move(it->second));
        m_popups.erase(it);
    }
    auto panel = make(className, factory);
    // A panel whose initialiser answers false is dropped before it is attached, recorded or
    // announced.
    if (!panel || !initialise(*panel))
        return nullptr;
    if (parent && parent != m_popupLayer.get()) {
        parent->addSubview(panel->view());
    } else if (m_popupLayer) {
        // The layer covers the whole screen and takes touches just while a popup stands on it;
        // closePopup() switches it off again.
        m_popupLayer->setUserInteractionEnabled(true);
        m_popupLayer->addSubview(panel->view());
    }
    if (m_hooks.trackPageview)
        m_hooks.trackPageview(className);
    // Recorded before the notification goes out, so that an observer can already find the popup by
    // its name.
    m_popups[className] = panel;
    m_popupClaims[className] = PendingWork::claim();
    NotificationCenter::defaultCenter().post(kViewManagerPopupShown, nullptr, Value(className));
    return panel;
}

void ViewManager::showSceneSelect(const Value& data)
{
    auto panel = showPopup(names::kSceneSelectPanel, nullptr, data);
    if (!panel)
        return;
    // Starts transparent, then fades in over half a second. The animation block holds the view
    // itself, not the panel.
    panel->view()->setAlpha(0);
    View::animate(0.5, [view = panel->view()] { view->setAlpha(1); });
}

void ViewManager::showSocialPopup(const Value& data)
{
    // On the iPad the popup curls down over the whole screen.
    View* root = m_popupLayer ? m_popupLayer->superview() : nullptr;
    const bool curl = ProgramSettings::isPadDevice() && root;
    if (curl) {
        // The view has to be added between begin and commit for the transition on the root view to
        // cover it.
        View::beginAnimations(names::kSocialPopUp);
        View::setAnimationDuration(kSocialPopUpCurlDuration);
        View::setAnimationTransition(ViewAnimationTransition::CurlDown, root, true);
    }
    const bool shown = showPopup(names::kSocialPopUp, nullptr, data) != nullptr;
    // Commits even when no popup was opened, since the animation block has already begun.
    if (curl)
        View::commitAnimations();
    // With no class under the name nothing stands on the screen, now or later, to be marked.
    if (!shown && !hasPopupClass(names::kSocialPopUp))
        return;
    // Also reached when showPopup() answered null because the popup waits behind one on screen.
    // popupClosed() takes the mark away.
    m_socialPopUpVisible = true;
    if (m_hooks.socialPopupShown)
        m_hooks.socialPopupShown();
}

void ViewManager::showErrorMessagePopup(const std::string& message)
{
    // A text that cannot be found becomes an empty string, so the message is still shown without
    // its title or button text.
    const Value data = Value::dictionary({ { "style", 0 },
        { "title", Value(UITextManager::getPanelTextByKey("10", GenericPopUp::kClassName).value_or("")) },
        { "message", Value(message) },
        { "button1Text", Value(UITextManager::getPanelTextByKey("4", GenericPopUp::kClassName).value_or("")) } });
    showPopup(GenericPopUp::kClassName, m_popupLayer.get(), data);
}

// Answers the recorded popup or makes one with init(). A new one is recorded but put under no view
// and not announced, so the caller has to place it; until then isPopupVisible() finds it although
// nothing is on the screen.
std::shared_ptr<BasePanel> ViewManager::getPopup(const std::string& className)
{
    if (auto it = m_popups.find(className); it != m_popups.end())
        return it->second;
    auto panel = make(className);
    if (!panel || !panel->init())
        return nullptr;
    m_popups[className] = panel;
    return panel;
}

// Answers from the record, not from the view tree. The pointer gives no ownership: do not keep it
// past the popup's closing.
BasePanel* ViewManager::isPopupVisible(const std::string& className) const
{
    auto it = m_popups.find(className);
    return it == m_popups.end() ? nullptr : it->second.get();
}

std::shared_ptr<BasePanel> ViewManager::getPopupIfOpen(const std::string& className) const
{
    auto it = m_popups.find(className);
    return it == m_popups.end() ? nullptr : it->second;
}

std::vector<std::string> ViewManager::openPopupNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_popups)
        names.push_back(entry.first);
    return names;
}

// Wider than isAnyPopupOnScreen(): it also counts recorded popups with no parent view, queued ones
// held back during a scene, and alerts.
bool ViewManager::isAnyPopupShown() const
{
    return !m_popups.empty() || m_activeQueuedPopup || !m_queuedPopups.empty() || !AlertView::visibleAlerts().empty();
}

bool ViewManager::isAnyPopupOnScreen() const
{
    const auto onScreen = [](const std::shared_ptr<BasePanel>& panel) {
        // On screen means attached to some parent and not hidden itself; whether the parent is
        // hidden is not looked at.
        const auto view = panel ? panel->view() : nullptr;
        return view && view->superview() && !view->isHidden();
    };
    if (onScreen(m_activeQueuedPopup))
        return true;
    for (const auto& entry : m_popups)
        if (onScreen(entry.second))
            return true;
    return false;
}

std::vector<std::shared_ptr<BasePanel>> ViewManager::popupsOnScreen() const
{
    std::vector<std::shared_ptr<BasePanel>> shown;
    const auto onScreen = [](const std::shared_ptr<BasePanel>& panel) {
        const auto view = panel ? panel->view() : nullptr;
        return view && view->superview() && !view->isHidden();
    };
    for (const auto& entry : m_popups)
        if (onScreen(entry.second))
            shown.push_back(entry.second);
    // The queued popup comes last in the list although its layer lies beneath the popup layer.
    if (onScreen(m_activeQueuedPopup))
        shown.push_back(m_activeQueuedPopup);
    return shown;
}

// Takes a recorded popup down without posting a notification; popupClosedNotification() does that.
// The name may be one not on record, such as a queued popup's, and then the claim and the layer's
// state are all that is touched.
void ViewManager::closePopup(const std::string& className)
{
    m_popupClaims.erase(className);
    if (auto it = m_popups.find(className); it != m_popups.end()) {
        it->second->view()->removeFromSuperview();
        retire(std::move(it->second));
        m_popups.erase(it);
    }
    if (!m_popupLayer)
        return;
    // Popups under another parent, or made by getPopup() and not yet placed, do not count: the
    // layer would otherwise go on taking touches with nothing on it.
    const bool anyOnLayer = std::any_of(m_popups.begin(), m_popups.end(), [this](const auto& entry) {
        return entry.second->isViewLoaded() && entry.second->view()->superview() == m_popupLayer.get();
    });
    if (!anyOnLayer)
        m_popupLayer->setUserInteractionEnabled(false);
}

void ViewManager::closeShownPopups()
{
    // Works on a copy, because a closing that is reported back here erases from m_popups and would
    // break a loop over it. A popup that opens in answer to one of these closings is not in the
    // copy and stays.
    std::vector<std::shared_ptr<BasePanel>> shown;
    for (const auto& [name, panel] : m_popups)
        shown.push_back(panel);
    if (m_activeQueuedPopup)
        shown.push_back(m_activeQueuedPopup);
    for (const auto& panel : shown)
        panel->close();
    // Alerts are not in the records above; they are dismissed without animation through their
    // cancel button.
    for (const auto& alert : AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}

void ViewManager::popupClosed(const std::string& className)
{
    if (className == names::kSocialPopUp) {
        m_socialPopUpVisible = false;
        TRACE_LINE(kTraceInfo, " socialPopUpVisible {}", int(m_socialPopUpVisible));
    }
}

void ViewManager::popupClosedNotification(const void* sender)
{
    // The closing panel is known by identity: a recorded popup or the queued one on screen.
    std::string name;
    // The name is copied out, since closePopup() erases the entry that holds it.
    for (const auto& [className, panel] : m_popups) {
        if (panel.get() == sender)
            name = className;
    }
    if (name.empty() && m_activeQueuedPopup.get() == sender)
        name = m_activeQueuedPopupName;
    // A panel already replaced is no longer on record, so its late closing ends here and does not
    // take down the popup now under its name.
    if (name.empty())
        return;
    closePopup(name);
    TRACE_LINE(kTraceInfo, "View Manager close popup name___ {} ", name);
    NotificationCenter::defaultCenter().post(kViewManagerPopupClosed, nullptr, Value(name));
    popupClosed(name);
    // Comes after the notification, so observers hear of this closing before the next queued popup
    // appears.
    if (m_activeQueuedPopup && m_activeQueuedPopupName == name)
        processNextQueuedPopup();
    // Has to follow closePopup(): while the old popup was still on record and refusing, open()
    // would send the waiting one back to the list.
    openWaiting(name);
}

void ViewManager::openWaiting(const std::string& className)
{
    // The oldest entry of that name opens; others of the same name stay until a later closing.
    auto it = std::find_if(
        m_waiting.begin(), m_waiting.end(), [&](const Waiting& waiting) { return waiting.className == className; });
    if (it == m_waiting.end())
        return;
    // Taken out of the list before open() runs, because open() may append to the same list and
    // make the iterator invalid.
    Waiting next = std::move(*it);
    m_waiting.erase(it);
    auto parent = next.parent.lock();
    // The view it was meant for is gone, so the popup is dropped rather than moved to the popup
    // layer.
    if (next.hadParent && !parent)
        return;
    open(next.className, parent.get(), std::move(next.opening));
}

// A panel is often retired from inside its own closing, with its methods still on the call stack.
// Holding it here until a task on the main run loop clears the list keeps it from being destroyed
// under them.
void ViewManager::retire(std::shared_ptr<BasePanel> panel)
{
    if (!panel)
        return;
    m_retired.push_back(std::move(panel));
    // The first panel in the list schedules the clearing and later ones share it. A manager not
    // held by a shared pointer has no weak self, so it keeps its retired panels until it is
    // destroyed.
    if (m_retired.size() == 1) {
        std::weak_ptr<ViewManager> self = weak_from_this();
        RunLoop::main().performOnMain([self] {
            if (auto manager = self.lock())
                manager->m_retired.clear();
        });
    }
}

// ---- The queue

std::size_t ViewManager::firstMovableIndex() const
{
    // The queued popup on screen stays entry 0 whatever is queued around it.
    return m_activeQueuedPopup && !m_queuedPopups.empty() ? 1 : 0;
}

void ViewManager::addQueuedPopup(const std::string& className, const Value& data)
{
    addQueuedPopup(className, data, m_queuedPopups.size());
}

void ViewManager::addQueuedPopup(const std::string& className, const Value& data, std::size_t index)
{
    // Data that is not keyed is replaced by an empty dictionary, so the initialiser is handed a
    // dictionary either way.
    queue(className, openingWithData(data.isKeyed() ? data : Value::dictionary()), index);
}

// Puts one popup in the queue, at most once behind the one on screen. With A on screen and A, B, C
// queued, queueing C at 0 removes the old C, raises the index to 1 and leaves A, C, B. Names and
// openings are two lists matched by position, so a change to one has to be made to the other.
void ViewManager::queue(const std::string& className, Opening opening, std::size_t index)
{
    TRACE_SCOPE(kTraceInfo, "name={} index={}", className, index);
    const std::size_t first = firstMovableIndex();
    // Starts behind the popup on screen, so the same name can be showing and be queued once more.
    for (std::size_t i = first; i < m_queuedPopups.size(); ++i) {
        if (m_queuedPopups[i] == className) {
            m_queuedPopups.erase(m_queuedPopups.begin() + std::ptrdiff_t(i));
            m_queuedOpenings.erase(m_queuedOpenings.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    index = std::max(index, first);
    if (index < m_queuedPopups.size()) {
        m_queuedPopups.insert(m_queuedPopups.begin() + std::ptrdiff_t(index), className);
        m_queuedOpenings.insert(m_queuedOpenings.begin() + std::ptrdiff_t(index), std::move(opening));
    } else {
        m_queuedPopups.push_back(className);
        m_queuedOpenings.push_back(std::move(opening));
    }
    // Starts the queue when nothing from it is showing. During a scene the call returns without
    // opening, and the entry stays for the garden.
    if (!m_activeQueuedPopup)
        processNextQueuedPopup();
}

void ViewManager::addQueuedPopupBeforePopup(const std::string& className, const Value& data, const std::string& before)
{
    auto it = std::find(m_queuedPopups.begin(), m_queuedPopups.end(), before);
    // With `before` not in the queue the popup goes to the end. With `before` on screen, index 0
    // is raised to 1 and the popup comes next.
    addQueuedPopup(
        className, data, it == m_queuedPopups.end() ? m_queuedPopups.size() : std::size_t(it - m_queuedPopups.begin()));
}

void ViewManager::addQueuedPopupAfterPopup(const std::string& className, const Value& data, const std::string& after)
{
    auto it = std::find(m_queuedPopups.begin(), m_queuedPopups.end(), after);
    addQueuedPopup(className, data,
        it == m_queuedPopups.end() ? m_queuedPopups.size() : std::size_t(it - m_queuedPopups.begin()) + 1);
}

void ViewManager::retireActiveQueuedPopup()
{
    if (!m_activeQueuedPopup)
        return;
    // Entry 0 belongs to the popup on screen, so it goes together with it; left in place, the same
    // popup would open again.
    if (!m_queuedPopups.empty()) {
        m_queuedPopups.erase(m_queuedPopups.begin());
        m_queuedOpenings.erase(m_queuedOpenings.begin());
    }
    m_activeQueuedPopup->view()->removeFromSuperview();
    retire(std::move(m_activeQueuedPopup));
    m_activeQueuedPopup.reset();
    m_activeQueuedPopupName.clear();
    if (m_queuedPopupLayer)
        m_queuedPopupLayer->setUserInteractionEnabled(false);
}

void ViewManager::processNextQueuedPopup()
{
    // A queued popup that closed during a scene leaves at once; only the next one waits for the
    // garden.
    retireActiveQueuedPopup();
    // Entries stay queued during a scene; switchToMode() calls again on the return to the garden.
    if (m_viewMode == kViewModeScene)
        return;
    while (!m_queuedPopups.empty()) {
        // Copies, not references: an initialiser that queues another popup would change the lists
        // while its own opening is still running.
        const std::string name = m_queuedPopups.front();
        const Opening opening = m_queuedOpenings.front();
        m_activeQueuedPopupName = name;
        auto panel = make(name, opening.make);
        if (panel && opening.initialise(*panel)) {
            // The entry stays at the front while its popup is showing; retireActiveQueuedPopup()
            // removes it.
            m_activeQueuedPopup = panel;
            if (m_queuedPopupLayer) {
                m_queuedPopupLayer->setUserInteractionEnabled(true);
                m_queuedPopupLayer->addSubview(panel->view());
            }
            return;
        }
        // A popup that cannot be made or initialised is dropped and the next one tried, so it does
        // not block those behind it.
        m_queuedPopups.erase(m_queuedPopups.begin());
        m_queuedOpenings.erase(m_queuedOpenings.begin());
        m_activeQueuedPopupName.clear();
    }
    // Also posted when the queue was empty from the start, for example on a switch to the garden
    // with nothing queued; observers must expect it more than once.
    NotificationCenter::defaultCenter().post(kViewManagerPopupQueueEmpty, nullptr, Value());
}

void ViewManager::resetQueue()
{
    m_queuedPopups.clear();
    m_queuedOpenings.clear();
    m_activeQueuedPopup.reset();
    m_activeQueuedPopupName.clear();
}

// ---- Scene-only popups

void ViewManager::showPopupInOnlyHogMode(const std::string& className, const Value& data)
{
    if (m_viewMode == kViewModeScene) {
        showPopup(className, nullptr, data);
        return;
    }
    // Kept until switchToMode() enters a scene. Entries are not merged by name, so one asked for
    // twice is opened twice.
    m_hogPopupArray.push_back(Value::dictionary({ { kPopupNameKey, Value(className) }, { kPopupDataKey, data } }));
}

// ---- Layers and modes

void ViewManager::setRootView(View& rootView)
{
    // The order in which the layers are added is their order on the screen: garden at the bottom,
    // then the scene, the settings menu, queued popups, and popups opened at once in front.
    const Rect frame { 0, 0, screenWidthPoints(), kScreenHeight };
    m_isoLayer = std::make_shared<View>(frame);
    m_isoLayer->setAccessibilityIdentifier("isoLayer");
    rootView.addSubview(m_isoLayer);
    m_hogLayer = std::make_shared<View>(frame);
    m_hogLayer->setAccessibilityIdentifier("hogLayer");
    // Layers above the garden start with touches off; being full-screen, they would otherwise lie
    // between the player and the garden.
    m_hogLayer->setUserInteractionEnabled(false);
    rootView.addSubview(m_hogLayer);
    m_settingsMenuController = m_hooks.makeSettingsMenu ? m_hooks.makeSettingsMenu() : nullptr;
    // An empty view stands in for a missing menu, so the code below and adjustSettingsMenuFor()
    // have a view to work with.
    if (!m_settingsMenuController) {
        m_settingsMenuController = std::make_shared<ViewController>();
        m_settingsMenuController->setView(std::make_shared<View>(Rect { 0, 0, 0, 0 }));
    }
    rootView.addSubview(m_settingsMenuController->view());
    m_queuedPopupLayer = std::make_shared<View>(frame);
    m_queuedPopupLayer->setAccessibilityIdentifier("queuedPopupLayer");
    m_queuedPopupLayer->setUserInteractionEnabled(false);
    rootView.addSubview(m_queuedPopupLayer);
    m_popupLayer = std::make_shared<View>(frame);
    m_popupLayer->setAccessibilityIdentifier("popupLayer");
    m_popupLayer->setUserInteractionEnabled(false);
    rootView.addSubview(m_popupLayer);
}

void ViewManager::switchToMode(int mode)
{
    TRACE_SCOPE(kTraceInfo, "mode={}", mode);
    const int oldMode = m_viewMode;
    // Stored before anything is opened: processNextQueuedPopup() reads it, and with the old scene
    // mode still set it would hold the queue back.
    m_viewMode = mode;
    // The menu moves with the player from the garden into a scene and back, folded: opened on one
    // screen it would stand open over the next.
    if (oldMode != mode)
        if (auto menu = std::dynamic_pointer_cast<SettingsMenuViewController>(m_settingsMenuController))
            menu->closeMenu();
    if (mode == kViewModeScene) {
        adjustSettingsMenuFor(kSceneLayerType);
        if (m_isoLayer)
            m_isoLayer->setUserInteractionEnabled(false);
        if (m_hogLayer)
            m_hogLayer->setUserInteractionEnabled(true);
        // Moved to a local list first, so nothing done while these popups open can change the list
        // being walked. Unlike the queue, they are opened one after another without waiting for a
        // closing.
        auto deferred = std::move(m_hogPopupArray);
        m_hogPopupArray.clear();
        for (const Value& entry : deferred)
            showPopup(entry[kPopupNameKey].asString(), nullptr, entry[kPopupDataKey]);
    } else if (mode == kViewModeGarden) {
        adjustSettingsMenuFor(kGardenLayerType);
        if (m_isoLayer)
            m_isoLayer->setUserInteractionEnabled(true);
        if (m_hogLayer)
            m_hogLayer->setUserInteractionEnabled(false);
        if (oldMode == kViewModeScene)
            m_showEnergyPopUp = true;
        // One or the other: a quest refresh that answers true keeps the energy popup hook from
        // being called. A missing refresh hook counts as not refreshed.
        const bool refreshed = m_hooks.refreshQuests && m_hooks.refreshQuests();
        if (!refreshed && m_hooks.showEnergyPopupFromHogToISO)
            m_hooks.showEnergyPopupFromHogToISO();
        // Resumes a queue held back by the scene. A queued popup still on screen is left there,
        // and its closing brings the next.
        if (!m_activeQueuedPopup)
            processNextQueuedPopup();
    }
}

void ViewManager::adjustSettingsMenuFor(int layerType)
{
    const auto origin = settingsMenuOrigin(layerType, ProgramSettings::isPadDevice());
    if (!origin || !m_settingsMenuController)
        return;
    auto menu = m_settingsMenuController->view();
    const Rect f = menu->frame();
    // Moves the menu but keeps its size.
    menu->setFrame({ origin->x, origin->y, f.size.width, f.size.height });
}

void ViewManager::makeIsoLayerInactive()
{
    if (!m_isoLayer)
        return;
    const Rect b = m_isoLayer->bounds();
    // The centre is taken from the layer's bounds because the spinner becomes its subview and is
    // placed in its coordinates.
    m_loadingScreen->setCenter({ b.size.width / 2, b.size.height / 2 });
    m_isoLayer->setUserInteractionEnabled(false);
    m_isoLayer->addSubview(m_loadingScreen);
    m_loadingScreen->startAnimating();
}

// Calls are not counted: one activation ends any number of earlier inactivations.
void ViewManager::makeIsoLayerActive()
{
    m_loadingScreen->stopAnimating();
    m_loadingScreen->removeFromSuperview();
    if (m_isoLayer)
        m_isoLayer->setUserInteractionEnabled(true);
}

// What is brought forward last ends up in front, so the order here matters: the hook's views, then
// the tagged ones, then the popover's touch catcher above both.
void ViewManager::bringHUDsToFront()
{
    if (!m_isoLayer)
        return;
    if (m_hooks.hudViews) {
        // Views that are null or stand under another parent are passed over, since the layer can
        // reorder just its own subviews.
        for (View* view : m_hooks.hudViews())
            if (view && view->superview() == m_isoLayer.get())
                m_isoLayer->bringSubviewToFront(view);
    }
    // Collected first, because bringing a view to the front reorders the very list being walked.
    std::vector<View*> tagged;
    for (const auto& sub : m_isoLayer->subviews())
        if (sub->tag() == kHudFrontTag)
            tagged.push_back(sub.get());
    for (View* view : tagged)
        m_isoLayer->bringSubviewToFront(view);
    if (m_popoverController && m_popoverController->touchableView())
        m_isoLayer->bringSubviewToFront(m_popoverController->touchableView().get());
}

void ViewManager::addOverlayViewWithRect(const Rect& rect, View& parent, int tag)
{
    auto overlay = std::make_shared<View>(rect);
    overlay->setBackgroundColor(Color::rgba(0, 0, 0, 0.2));
    // No reference to the overlay is kept here; the parent holds it, and the tag is what a caller
    // has to find it again.
    overlay->setTag(tag);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    spinner->setFrame({ rect.size.width / 2, rect.size.height / 2, 50, 50 });
    if (!ProgramSettings::isPadDevice())
        spinner->setTransform(AffineTransform::scale(3, 3));
    spinner->startAnimating();
    overlay->addSubview(spinner);
    parent.addSubview(overlay);
}

// ---- Popovers

void ViewManager::showPopover(std::shared_ptr<ViewController> panel, View& parent)
{
    // Made for the first popover and used again for later ones; until then bringHUDsToFront()
    // finds no controller and skips that step.
    if (!m_popoverController)
        m_popoverController = std::make_shared<CustomPopoverController>();
    m_popoverController->presentPopoverWithView(parent, std::move(panel));
}

} // namespace tessaly
