/*
 * Opens, fills in and closes the tutorial's popups and the level-up popup for scripts, and reports
 * what they show. Both the step and the state find a popup through shownTutorialPopup, which
 * covers popups opened directly as well as the queue's active one. The check accepts only known
 * word patterns, and the run half branches on the first word with that as its guarantee. Whether a
 * popup is actually open is found out only at run time.
 */
#include "script/steps/TutorialPopupSteps.h"

#include "quests/GardenNamePopup.h"
#include "quests/UnlockHintPopup.h"
#include "quests/WelcomePopUp.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "script/steps/LabelState.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/player/UserModel.h"
#include "server/vo/LevelDefinitionVO.h"
#include "shell/ViewManager.h"
#include "store/LevelUpPopup.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"

namespace tessaly {

namespace {

// Looks at the view's own hidden flag only, so a button inside a hidden parent still counts as
// shown; a null view does not.
bool tutorialPopupShown(const std::shared_ptr<View>& view)
{
    return view && !view->isHidden();
}

// The popup of that class on screen: opened at once, or the queue's one now showing.
std::shared_ptr<BasePanel> shownTutorialPopup(const std::string& className)
{
    auto views = ViewManager::sharedInstance();
    if (auto open = views->getPopupIfOpen(className))
        return open;
    // A popup opened directly is preferred over the queue's. A class that is still waiting behind
    // another popup gives null here, because only the active name is compared.
    return views->activeQueuedPopupName() == className ? views->activeQueuedPopup() : nullptr;
}

// Null when nothing of that name shows or when it is not a P, so the class name and the template
// type must be given as a matching pair.
template <class P> std::shared_ptr<P> openTutorialPopup(const char* className)
{
    return std::dynamic_pointer_cast<P>(shownTutorialPopup(className));
}

// Each popup has a key only while it shows, so a script can test for the key itself. "queued" is
// always present and is an empty list when no names are queued.
Value tutorialPopupsState()
{
    Value state = Value::dictionary({});
    if (auto welcome = openTutorialPopup<WelcomePopUp>(WelcomePopUp::kClassName))
        state.set("welcome",
            Value::dictionary({ { "header", labelState(welcome->headerText) },
                { "button", welcome->getStartedButton->currentTitle() },
                { "caption", labelState(welcome->buttonTitle) } }));
    if (auto name = openTutorialPopup<GardenNamePopup>(GardenNamePopup::kClassName))
        state.set("gardenName",
            Value::dictionary({ { "text", name->gardenName->text() }, { "avatar", name->activeAvatarId },
                { "editing", name->gardenName->isEditing() } }));
    if (auto hint = openTutorialPopup<UnlockHintPopup>(UnlockHintPopup::kClassName))
        state.set("hintUnlock",
            Value::dictionary(
                { { "type", hint->type }, { "title", labelState(hint->title) }, { "picture", hint->pictureName() } }));
    if (auto levelUp = openTutorialPopup<LevelUpPopup>(LevelUpPopup::kClassName))
        state.set("levelUp",
            Value::dictionary({ { "level", levelUp->level }, { "title", labelState(levelUp->title) },
                { "silver", labelState(levelUp->silver) }, { "gold", labelState(levelUp->gold) },
                { "unlocked", levelUp->unlockedCount() }, { "next", levelUp->nextLevelCount() },
                { "posts", tutorialPopupShown(levelUp->viralTellFriendsButton) },
                { "close", tutorialPopupShown(levelUp->closeButton) } }));
    Value queued = Value::array();
    for (const std::string& name : ViewManager::sharedInstance()->queuedPopups())
        queued.append(Value(name));
    state.set("queued", queued);
    return state;
}

Status checkTutorialPopupStep(const ScriptCommand& c)
{
    if (c.args.size() == 1 && (c.args[0] == "welcome" || c.args[0] == "garden-name" || c.args[0] == "level-up"))
        return Status();
    // The type is compared as text and stays text all the way into the popup's "type" entry, so
    // "1" passes but "01" does not.
    if (c.args.size() == 2 && c.args[0] == "hint" && (c.args[1] == "1" || c.args[1] == "2" || c.args[1] == "3"))
        return Status();
    // The second word is taken as it comes, since only the run half can tell whether the popup it
    // needs is open.
    if (c.args.size() == 2 && (c.args[0] == "close" || c.args[0] == "name"))
        return Status();
    return Status::failure("welcome, garden-name, name TEXT, hint 1|2|3, level-up or close NAME");
}

// Queues the popup for the level the player has now; it does not change the level. A missing game
// model, a missing player and a level without a definition all end in the same failure, because
// each leaves row null.
Status openLevelUp()
{
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    auto user = UserModel::shared();
    auto row = game && user ? game->getLevelDefinition(user->level()) : nullptr;
    if (!row)
        return Status::failure("the player's level has no row");
    // Success means queued, not visible: when another popup is ahead in the queue, this one may
    // show only later. The definition row itself travels in the data under "levelDef".
    ViewManager::sharedInstance()->addQueuedPopup(LevelUpPopup::kClassName,
        Value::dictionary({ { "levelDef", Value::object("LevelDefinitionVO", Dictionary {}, row) } }));
    return Status();
}

// A failed opening is kept in done and still reaches the pump at the end. The "name" and "close"
// branches return at once when their popup is missing, as nothing has changed by then.
Status runTutorialPopupStep(ScriptContext& context, const ScriptCommand& c)
{
    auto views = ViewManager::sharedInstance();
    const std::string& what = c.args[0];
    Status done;
    if (what == "welcome") {
        if (!views->showPopup(WelcomePopUp::kClassName, views->popupLayer().get()))
            done = Status::failure("the welcome could not be opened");
    } else if (what == "garden-name") {
        if (!views->showPopup(GardenNamePopup::kClassName, nullptr, Value()))
            done = Status::failure("the garden-name popup could not be opened");
    } else if (what == "name") {
        // Typed as a player types it: the field edits (the popup rises over the keyboard), takes
        // the text through its length rule and ends editing.
        auto popup = openTutorialPopup<GardenNamePopup>(GardenNamePopup::kClassName);
        if (!popup)
            return Status::failure("the garden-name popup is not open");
        // Emptied before editing starts so the result is TEXT alone: with "Rose" in the field,
        // typing "Lily" gives "Lily" and not "RoseLily".
        popup->gardenName->setText({});
        popup->gardenName->becomeFirstResponder();
        popup->gardenName->insertText(c.args[1]);
        popup->gardenName->resignFirstResponder(true);
    } else if (what == "hint") {
        if (!views->showPopup(UnlockHintPopup::kClassName, nullptr, Value::dictionary({ { "type", c.args[1] } })))
            done = Status::failure("the hint unlock could not be opened");
    } else if (what == "level-up") {
        done = openLevelUp();
    } else {
        // Only "close" gets this far, because the check admits no other first word. The name is
        // not limited to the tutorial's popups: any open popup can be closed by its class name.
        auto open = shownTutorialPopup(c.args[1]);
        if (!open)
            return Status::failure("no open popup named \"" + c.args[1] + "\"");
        open->close();
    }
    context.pump();
    return done;
}

} // namespace

// The usage text, the check and the run half are registered together; a new form of the step has
// to be added to all three, or the check refuses it before it can run.
void TutorialPopupSteps::attach(ScriptPlayer& player)
{
    player.registry().add("tutorial-popup",
        { "tutorial-popup welcome|garden-name|name TEXT|hint TYPE|level-up|close NAME", checkTutorialPopupStep,
            runTutorialPopupStep });
    player.context().setStateProvider(kStateName, tutorialPopupsState);
}

} // namespace tessaly
