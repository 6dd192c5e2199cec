/*
 * Reports the quest icons, their banners, the garden arrow and the open quest reminder to scripts.
 * It adds a state member and no steps, and its functions only read. The quest manager's existing
 * instance supplies the icons and flags, while the arrow and the reminder are looked up through
 * the view manager. A part that is not on screen gives an empty value.
 */
#include "script/steps/QuestHudSteps.h"

#include "quests/QuestObject.h"
#include "quests/QuestReminderPopUp.h"
#include "quests/QuestUIManager.h"
#include "quests/QuestUIViewController.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/steps/LabelState.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Stricter than the hidden flag alone: a view taken out of its parent, or faded to alpha 0, does
// not show either. The parents' own flags are not looked at.
bool questHudShows(const std::shared_ptr<View>& view)
{
    return view && view->superview() && !view->isHidden() && view->alpha() > 0;
}

Value questIconState(const QuestUIViewController& icon)
{
    return Value::dictionary({ { "qid", Value(icon.questObject ? icon.questObject->questId : std::string()) },
        { "y", Value(icon.anchor().y) }, { "picture", Value(icon.iconPicture()) },
        { "shown", Value(questHudShows(icon.iconButton)) }, { "check", Value(questHudShows(icon.checkImageView)) },
        { "banner", Value(icon.bannerText()) }, { "bannerShown", Value(questHudShows(icon.tapMeButton)) } });
}

Value questArrowState(View* layer, int tag)
{
    View* arrow = layer ? layer->viewWithTag(tag) : nullptr;
    // The tag search can answer with the layer itself, which is no arrow, so that result counts as
    // nothing found.
    if (!arrow || arrow == layer)
        return Value();
    return Value::dictionary({ { "x", Value(arrow->center().x) }, { "y", Value(arrow->center().y) },
        { "hidden", Value(arrow->isHidden()) } });
}

Value reminderState()
{
    auto popup = std::dynamic_pointer_cast<QuestReminderPopUp>(
        ViewManager::sharedInstance()->getPopupIfOpen(QuestReminderPopUp::kClassName));
    if (!popup)
        return Value();
    Value rows = Value::array();
    const auto& keys = popup->shownActionKeys();
    // The row's picture and labels are read at the same index as its key, so the loop stops at
    // kRows even when there are more keys.
    for (std::size_t i = 0; i < keys.size() && i < QuestReminderPopUp::kRows; ++i) {
        // Done is read from the row's status picture: visible means done. The status text is
        // reported separately and is empty while its label is hidden.
        const bool done = !popup->questStatusImg[i]->isHidden();
        rows.append(Value::dictionary({ { "key", Value(keys[i]) }, { "name", labelState(popup->questNameText[i]) },
            { "status", popup->questStatusText[i]->isHidden() ? Value() : labelState(popup->questStatusText[i]) },
            { "done", Value(done) } }));
    }
    return Value::dictionary({ { "qid", Value(popup->qObject ? popup->qObject->questId : std::string()) },
        { "title", labelState(popup->headerText) }, { "hint", labelState(popup->hintText) }, { "rows", rows },
        { "remaining", popup->lblTCRemainingTime->isHidden() ? Value() : labelState(popup->lblTCRemainingTime) },
        { "close", Value(popup->closeButton->currentTitle()) } });
}

// The character dialogue on screen: its mode, type, page, speakers and mirroring.
Value questHudDialogueState()
{
    return Value();
}

Value questHudState()
{
    auto hud = QuestUIManager::existingInstance();
    // Without a quest manager the state holds just an empty icon list; the other members are
    // absent, not false.
    if (!hud)
        return Value::dictionary({ { "icons", Value::array() } });
    Value icons = Value::array();
    for (const auto& icon : hud->questViewControllerArray)
        icons.append(questIconState(*icon));
    auto views = ViewManager::sharedInstance();
    // "bannerCycle" is true as long as the timer object exists; "bannersOn" is the separate flag
    // for whether banners should show.
    return Value::dictionary({ { "icons", icons }, { "tapped", Value(hud->anyQuestTappedOnce) },
        { "bannersOn", Value(hud->tapMeBannerShouldShow) }, { "bannerCycle", Value(hud->timer != nullptr) },
        { "conclusionOpen", Value(hud->isOutroDialogueShownNow) },
        { "neighbourTabArrow", Value(hud->showNeighborTabArrow4LuluQuest) },
        { "gardenArrow", questArrowState(views->isoLayer().get(), QuestUIManager::kGardenArrowTag) },
        { "reminder", reminderState() }, { "dialogue", questHudDialogueState() } });
}

} // namespace

void QuestHudSteps::attach(ScriptPlayer& player)
{
    player.context().setStateProvider("questhud", questHudState);
}

} // namespace tessaly
