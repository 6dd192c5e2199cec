#include "RestTaps.h"

#include "quests/CharacterConversationController.h"
#include "quests/QuestUIManager.h"
#include "quests/QuestUIViewController.h"
#include "shell/BasePanel.h"
#include "shell/ViewManager.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Window.h"

#include <cstdio>
#include <vector>

namespace tessaly {

namespace {

// The button a player closes a popup with: the first shown one of its close, done or cancel
// outlets, or the button titled as given (an alert's cancel button).
Button* closeButtonIn(View& view, const std::string& title = {})
{
    Button* found = nullptr;
    int rank = 4;
    auto visit = [&](auto& self, View& v) -> void {
        if (v.isHidden() || !v.isUserInteractionEnabled())
            return;
        if (auto* button = dynamic_cast<Button*>(&v)) {
            static const char* const outlets[] = { "closeButton", "doneButton", "cancelButton" };
            for (int i = 0; i < 3 && title.empty(); ++i)
                if (button->layoutOutlet() == outlets[i] && i < rank) {
                    found = button;
                    rank = i;
                }
            if (!title.empty() && button->currentTitle() == title && !found)
                found = button;
        }
        for (const auto& child : v.subviews())
            self(self, *child);
    };
    visit(visit, view);
    return found;
}

// Shown on the window: in its tree, neither it nor an ancestor hidden or transparent.
bool shownIn(const Window& window, const View* view)
{
    if (!view || !view->isDescendantOf(&window))
        return false;
    for (const View* v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    return true;
}

// A finger on the centre of the view, when the window's hit test finds it there.
bool tap(Window& window, View& view, const char* name)
{
    window.layoutIfNeeded();
    const Point at = view.convertPointTo(view.bounds().center(), nullptr);
    View* hit = window.hitTest(at);
    if (!hit || (hit != &view && !hit->isDescendantOf(&view))) {
        // Said once while it lasts: a popup's entrance covers its buttons for a moment.
        static std::string lastSaid;
        const std::string said = std::string(name) + " is covered at (" + std::to_string(int(at.x)) + ","
            + std::to_string(int(at.y)) + ") by " + (hit ? hit->className() : "nothing that takes touches");
        if (said != lastSaid)
            std::fprintf(stderr, "tessaly: %s; not tapped\n", said.c_str());
        lastSaid = said;
        return false;
    }
    static int finger = 9000;
    const int id = ++finger;
    window.touchDown(id, at);
    window.touchUp(id, at);
    return true;
}

// Answers whether a popup or alert is on the screen; `touched` tells whether a finger touched.
bool tapShownPopupsClosed(Window& window, bool& touched)
{
    std::vector<Button*> targets;
    for (const auto& alert : AlertView::visibleAlerts())
        if (Button* button = closeButtonIn(*alert, alert->buttonTitleAtIndex(alert->cancelButtonIndex())))
            targets.push_back(button);
    if (targets.empty())
        if (auto views = ViewManager::sharedInstance())
            for (const auto& popup : views->popupsOnScreen()) {
                if (Button* button = closeButtonIn(*popup->view()))
                    targets.push_back(button);
                else
                    std::fprintf(
                        stderr, "tessaly: no close button to tap on the popup %s\n", popup->className().c_str());
            }
    touched = false;
    for (Button* button : targets)
        touched = tap(window, *button, "a popup's close button") || touched;
    auto views = ViewManager::sharedInstance();
    return !AlertView::visibleAlerts().empty() || (views && !views->popupsOnScreen().empty());
}

std::shared_ptr<CharacterConversationController> dialogueShownIn(const Window& window)
{
    auto dialogue = CharacterConversationController::getInstanceIfMade();
    return dialogue && dialogue->isViewLoaded() && shownIn(window, dialogue->view().get()) ? dialogue : nullptr;
}

// The quest banners still take their turns (their cycle has not ended and nothing stopped it).
std::shared_ptr<QuestUIManager> bannersTurning()
{
    auto hud = QuestUIManager::existingInstance();
    return hud && hud->timer && hud->timer->isValid() && hud->tapMeBannerShouldShow
            && !hud->questViewControllerArray.empty()
        ? hud
        : nullptr;
}

} // namespace

bool tapTowardsRest(Window& window)
{
    // Popups first: nothing under one can be tapped.
    if (bool touched = false; tapShownPopupsClosed(window, touched))
        return touched;
    if (auto dialogue = dialogueShownIn(window)) {
        // Page by page to its end; while its characters slide neither button shows.
        if (shownIn(window, dialogue->nextButton.get()))
            return tap(window, *dialogue->nextButton, "the dialogue's next button");
        if (shownIn(window, dialogue->doneButton.get()))
            return tap(window, *dialogue->doneButton, "the dialogue's done button");
        return false;
    }
    if (auto hud = bannersTurning()) {
        const auto& top = hud->questViewControllerArray.front();
        if (shownIn(window, top->iconButton.get()))
            return tap(window, *top->iconButton, "the top quest icon");
    }
    return false;
}

std::string waitingForTaps(Window& window)
{
    std::string waiting;
    auto add = [&waiting](const std::string& what) { waiting += (waiting.empty() ? "" : ", ") + what; };
    if (!AlertView::visibleAlerts().empty())
        add("an alert");
    if (auto views = ViewManager::sharedInstance())
        for (const auto& popup : views->popupsOnScreen())
            add("the popup " + popup->className());
    if (dialogueShownIn(window))
        add("a character dialogue");
    if (bannersTurning())
        add("the quest banners' cycle");
    return waiting;
}

} // namespace tessaly
