/*
 * Drives and reports the quest popups: the character dialogue, the quest reward, the blitz help,
 * the help page and the tooltips. One step works the dialogue as a reader would, waiting for a
 * page before tapping its buttons; another opens a popup directly from a quest or mission id. The
 * state is gathered on demand from whatever is open. The dialogue step and the dialogue's state
 * share openDialogue, so both agree on when a dialogue counts as open. Both run functions index
 * their words without testing, which holds because the checks set in attach limit how many there
 * are.
 */
#include "script/steps/QuestPopupSteps.h"

#include "quests/BlitzGameHelpPopUp.h"
#include "quests/CharacterConversationController.h"
#include "quests/EnergyTooltipController.h"
#include "quests/HelpView.h"
#include "quests/QuestManager.h"
#include "quests/QuestPopupData.h"
#include "quests/QuestRewardPopUp.h"
#include "quests/ReputionTooltipController.h"
#include "quests/XPTooltipController.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/ScriptStepRegistry.h"
#include "script/StepWords.h"
#include "script/steps/LabelState.h"
#include "server/missions/HOGModel.h"
#include "server/vo/MissionVO.h"
#include "shell/ViewManager.h"
#include "shell/popups/CustomPopoverController.h"
#include "store/FeatureTile.h"
#include "ui/Button.h"
#include "ui/HtmlPage.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/WebView.h"

#include <cmath>

namespace tessaly {

namespace {

bool shownOf(const std::shared_ptr<View>& view)
{
    return view && !view->isHidden();
}

// A missing character gives an empty value, while a hidden one is still described with "shown"
// false. A negative a in the transform means the picture is flipped left to right, as a scale of
// -1 across gives.
Value speakerState(const std::shared_ptr<ImageView>& character, const std::string& art)
{
    if (!character)
        return Value();
    const Point centre = character->center();
    return Value::dictionary({ { "art", art }, { "x", centre.x }, { "y", centre.y }, { "shown", shownOf(character) },
        { "mirrored", character->transform().a < 0 } });
}

// An open dialogue: its view stands in a layer.
std::shared_ptr<CharacterConversationController> openDialogue()
{
    auto dialogue = CharacterConversationController::getInstanceIfMade();
    // The loaded test stands before view(), so a dialogue whose view has not been loaded is not
    // asked for it.
    return dialogue && dialogue->isViewLoaded() && dialogue->view()->superview() && !dialogue->view()->isHidden()
        ? dialogue
        : nullptr;
}

// Open is not enough: the dialogue's view can stand in its layer while the text panel is still
// hidden. The steps wait for this before they tap.
bool dialogueReadable()
{
    auto dialogue = openDialogue();
    return dialogue && shownOf(dialogue->toolTipView);
}

// Null when no popup of that name is open or when it is of another type.
template <class P> std::shared_ptr<P> openPopup(const char* className)
{
    return std::dynamic_pointer_cast<P>(ViewManager::sharedInstance()->getPopupIfOpen(className));
}

Status runDialogue(ScriptContext& context, const ScriptCommand& c)
{
    auto words = StepWords::split(c, 0, { "within" });
    if (!words)
        return Status::failure(words.error());
    const std::string& what = words->positional[0];
    // The limit applies to each wait afresh, not to the step as a whole. Closing a dialogue of
    // three pages makes four waits (open, two page turns, closing), so the default of 20 can add
    // up to 80.
    const double within = words->option("within", 20);
    if (what == "close") {
        if (Status open = context.waitUntil(dialogueReadable, within, "an open dialogue"); !open)
            return open;
        auto dialogue = openDialogue();
        // Pages are turned until the next button is gone, which leaves the last page. With three
        // pages that is two taps on next and then one on done.
        while (shownOf(dialogue->nextButton)) {
            if (Status tapped = context.tapView(dialogue->nextButton.get(), "the dialogue's next button"); !tapped)
                return tapped;
            // The panel may be hidden between pages, so the next button is not looked at again
            // until the new page can be read.
            if (Status read = context.waitUntil(dialogueReadable, within, "the next page"); !read)
                return read;
        }
        if (Status tapped = context.tapView(dialogue->doneButton.get(), "the dialogue's done button"); !tapped)
            return tapped;
        // The step ends only when the dialogue has left its layer or is hidden, so the next step
        // starts with no dialogue open.
        return context.waitUntil([] { return openDialogue() == nullptr; }, within, "the dialogue to close");
    }
    // A reader taps once the page shows.
    if (Status open = context.waitUntil(dialogueReadable, within, "an open dialogue"); !open)
        return open;
    auto dialogue = openDialogue();
    // A single "next" or "done" taps once and returns without waiting for the result; a following
    // dialogue step does its own waiting.
    if (what == "next") {
        if (!shownOf(dialogue->nextButton))
            return Status::failure("the dialogue shows no next button");
        return context.tapView(dialogue->nextButton.get(), "the dialogue's next button");
    }
    if (!shownOf(dialogue->doneButton))
        return Status::failure("the dialogue shows no done button");
    return context.tapView(dialogue->doneButton.get(), "the dialogue's done button");
}

// Null when the dictionary has no quest under this id, which the callers turn into a failed step.
std::shared_ptr<QuestObject> heldQuest(const std::string& qid)
{
    auto quests = QuestManager::sharedInstance();
    auto found = quests->questsDictionary.find(qid);
    return found == quests->questsDictionary.end() ? nullptr : found->second;
}

Status runQuestPopup(ScriptContext& context, const ScriptCommand& c)
{
    const std::string& what = c.args[0];
    auto views = ViewManager::sharedInstance();
    if (what == "dialogue") {
        auto quest = heldQuest(c.args[1]);
        if (!quest)
            return Status::failure("no quest " + c.args[1]);
        // The check lets only "intro" and "outro" through, so anything that is not "intro" is the
        // outro.
        const bool intro = c.args[2] == "intro";
        Value data = Value::dictionary({ { CharacterConversationController::kLeftCharacterKey,
                                             intro ? quest->introCharacter : quest->outroCharacter },
            { CharacterConversationController::kDescriptionKey, intro ? quest->introDialogues : quest->outroDialogues },
            { QuestPopupData::kQuestObjectKey, QuestPopupData::questValue(quest) } });
        // Unlike openDialogue, this asks for the instance itself rather than only one already
        // made, since the step may be the first to need a dialogue.
        auto dialogue = CharacterConversationController::getInstance();
        dialogue->showNormalCharacterConversion(true, data, {},
            intro ? CharacterConversationController::kQuestIntroType
                  : CharacterConversationController::kQuestOutroType);
        // The dialogue is not shown through showPopup, so its view is put into the layer here.
        // Until it has a parent, openDialogue does not count it as open.
        if (const auto& layer = views->isoLayer()) {
            layer->addSubview(dialogue->view());
            ViewManager::setCustomFont(*dialogue->view());
        }
    } else if (what == "reward") {
        auto quest = heldQuest(c.args[1]);
        if (!quest)
            return Status::failure("no quest " + c.args[1]);
        views->showPopup(QuestRewardPopUp::kClassName, nullptr, QuestRewardPopUp::dataForQuest(quest));
    } else if (what == "blitz-help") {
        std::shared_ptr<MissionVO> mission;
        if (c.args.size() == 2) {
            auto hog = HOGModel::shared();
            const auto id = StepWords::wholeNumber(c.args[1]);
            // A word that is not a number and an id with no mission both end in the failure below.
            // A null mission therefore reaches the popup only when the script named none.
            mission = hog && id ? hog->getMissionVO(std::int32_t(*id)) : nullptr;
            if (!mission)
                return Status::failure("no mission " + c.args[1]);
        }
        views->showPopup(BlitzGameHelpPopUp::kClassName, nullptr, BlitzGameHelpPopUp::dataForMission(mission));
    } else {
        // Only "help" is left here; it needs no data.
        views->showPopup(HelpView::kClassName, nullptr, Value());
    }
    // The loop gets a turn before the step ends, whichever popup was opened.
    context.pump();
    return Status();
}

// Counting the words here keeps the indexes in runQuestPopup in range. Quest and mission ids are
// not looked up until the step runs, so an unknown id fails there and not at the check.
Status checkQuestPopup(const ScriptCommand& c)
{
    if (c.args.size() == 3 && c.args[0] == "dialogue" && (c.args[2] == "intro" || c.args[2] == "outro"))
        return Status();
    if (c.args.size() == 2 && c.args[0] == "reward")
        return Status();
    if ((c.args.size() == 1 || c.args.size() == 2) && c.args[0] == "blitz-help")
        return Status();
    if (c.args.size() == 1 && c.args[0] == "help")
        return Status();
    return Status::failure("dialogue QID intro|outro, reward QID, blitz-help [MID] or help");
}

Value tooltipState()
{
    auto popover = ViewManager::sharedInstance()->popoverController();
    // With no visible popover the tooltip is an empty value; a visible one gives at least its
    // "kind".
    if (!popover || !popover->isPopoverVisible())
        return Value();
    const auto& content = popover->contentViewController();
    // Left, top, width and height, in the coordinates of the view's parent and not of the screen.
    auto frameOf = [](const std::shared_ptr<View>& view) {
        const Rect f = view->frame();
        return Value::array({ Value(f.origin.x), Value(f.origin.y), Value(f.size.width), Value(f.size.height) });
    };
    // The kind follows from the type of the popover's content, tried one after another. Content
    // that matches none of the three, or is null, falls through to "other".
    if (auto energy = std::dynamic_pointer_cast<EnergyTooltipController>(content))
        return Value::dictionary({ { "kind", "energy" }, { "text", labelState(energy->energyLabel) },
            { "info", labelState(energy->m_info) }, { "frame", frameOf(energy->view()) } });
    if (auto xp = std::dynamic_pointer_cast<XPTooltipController>(content))
        return Value::dictionary({ { "kind", "experience" }, { "text", labelState(xp->xpLabel) },
            { "info", labelState(xp->m_info) }, { "frame", frameOf(xp->view()) } });
    if (auto rep = std::dynamic_pointer_cast<ReputionTooltipController>(content))
        return Value::dictionary({ { "kind", "reputation" }, { "text", labelState(rep->reputationLabel) },
            { "increase", labelState(rep->m_incres) }, { "unlocks", labelState(rep->m_cons) },
            { "frame", frameOf(rep->view()) } });
    return Value::dictionary({ { "kind", "other" } });
}

} // namespace

Value QuestPopupSteps::dialogueState()
{
    auto dialogue = openDialogue();
    // A closed dialogue gives just "open" as false, with none of the members below.
    if (!dialogue)
        return Value::dictionary({ { "open", false } });
    const auto& pages = dialogue->splitedDescriptionArray;
    std::string text = dialogue->textLabel ? dialogue->textLabel->text() : std::string();
    // "mode" and "type" go together: in interstitial mode the type comes from interstitialType,
    // otherwise from questType. "page" is the controller's own counter, passed on unchanged.
    return Value::dictionary({ { "open", true }, { "mode", dialogue->isInterstitialMode ? "scene" : "quest" },
        { "type", dialogue->isInterstitialMode ? dialogue->interstitialType : dialogue->questType },
        { "page", dialogue->count }, { "pages", Value::integer(std::int64_t(pages.size())) }, { "text", text },
        { "speaker", shownOf(dialogue->nameLabel) ? dialogue->nameLabel->text() : std::string() },
        { "left", speakerState(dialogue->leftCharacter, dialogue->leftArt()) },
        { "right", speakerState(dialogue->rightCharacter, dialogue->rightArt()) },
        { "bubbleMirrored", dialogue->bubbleImg && dialogue->bubbleImg->transform().a < 0 },
        { "next", shownOf(dialogue->nextButton) }, { "done", shownOf(dialogue->doneButton) },
        { "panel", shownOf(dialogue->toolTipView) }, { "backdrop", shownOf(dialogue->skipView) } });
}

Value QuestPopupSteps::rewardState()
{
    auto reward = openPopup<QuestRewardPopUp>(QuestRewardPopUp::kClassName);
    if (!reward)
        return Value();
    Value tile;
    // The tile can exist while its table is hidden, so both are tested; otherwise "tile" stays an
    // empty value.
    if (reward->featureTile && shownOf(reward->tableView))
        tile = Value::dictionary({ { "title", labelState(reward->featureTile->fTileTitle) },
            { "cost", labelState(reward->featureTile->fTileCostText) },
            { "buyShown", shownOf(reward->featureTile->fTileBuyButton) } });
    // A hidden amount label gives an empty value, so text left in it is not mistaken for a reward
    // on screen. The other labels are reported without that test.
    return Value::dictionary(
        { { "layout", reward->layoutLoaded() }, { "qid", reward->qObj ? reward->qObj->questId : "" },
            { "header", labelState(reward->headerText) }, { "questName", labelState(reward->questNameText) },
            { "amount", shownOf(reward->questRewardText) ? labelState(reward->questRewardText) : Value() },
            { "share", labelState(reward->shareTextLabel) }, { "wonder", shownOf(reward->wonderSymbols) },
            { "inventory", shownOf(reward->m_inventoryImageView) }, { "tile", tile },
            { "tellFriends", shownOf(reward->viralTellFriendsButton) },
            { "preview", shownOf(reward->viralPreviewButton) }, { "close", shownOf(reward->closeButton) } });
}

Value QuestPopupSteps::state()
{
    // These three members are present in every answer, even with nothing open; "blitzHelp" and
    // "help" are added only while their popups are open.
    Value out = Value::dictionary(
        { { "dialogue", dialogueState() }, { "reward", rewardState() }, { "tooltip", tooltipState() } });
    if (auto blitz = openPopup<BlitzGameHelpPopUp>(BlitzGameHelpPopUp::kClassName))
        out.set("blitzHelp",
            Value::dictionary({ { "title", labelState(blitz->m_title) }, { "energy", labelState(blitz->m_textEnergy) },
                { "mission", blitz->m_mission ? Value(blitz->m_mission->name.value_or("")) : Value() } }));
    if (auto help = openPopup<HelpView>(HelpView::kClassName)) {
        // Stays an empty value when the help popup has no web view.
        Value page;
        if (const auto& web = help->pWebView) {
            const Rect f = web->frame();
            page = Value::dictionary({ { "url", web->currentURL() }, { "x", f.origin.x }, { "width", f.size.width },
                { "loading", web->isLoading() }, { "error", web->lastError() }, { "back", web->canGoBack() },
                { "height", std::round(web->contentHeight()) }, { "scroll", std::round(web->scrollOffset()) } });
            // Without a page in the web view, "title", "links", "pictures" and "text" are left
            // out, while the address, loading and error members are still there.
            if (const HtmlPage* shown = web->page()) {
                // Each link with its frame on screen, where a finger finds it.
                Value links = Value::array();
                for (const auto& link : shown->links()) {
                    // A link's frame is measured from the top of the page, so the scroll offset
                    // comes off first. A link at 500 on a page scrolled by 120 lies at 380 in the
                    // web view, and the conversion then adds the web view's own place. Without the
                    // shift, a tap on a scrolled page would miss.
                    const Rect r = web->convertRectTo(link.frame.offsetBy(0, -web->scrollOffset()), nullptr);
                    links.append(Value::dictionary({ { "url", link.url },
                        { "frame",
                            Value::array({ Value(std::round(r.x())), Value(std::round(r.y())),
                                Value(std::round(r.width())), Value(std::round(r.height())) }) } }));
                }
                page.set("title", shown->title());
                page.set("links", links);
                page.set("pictures",
                    Value::dictionary({ { "asked", shown->picturesAsked() }, { "shown", shown->picturesShown() },
                        { "failed", shown->picturesFailed() } }));
                page.set("text",
                    Value::dictionary({ { "drawn", shown->textDrawn() }, { "longest", shown->longestTextDrawn() } }));
            }
        }
        Value shownHelp = Value::dictionary({ { "title", labelState(help->pTitle) }, { "page", page } });
        // The word over a page that cannot be shown.
        if (help->pError && !help->pError->isHidden())
            shownHelp.set("error", help->pError->text());
        out.set("help", shownHelp);
    }
    return out;
}

void QuestPopupSteps::attach(ScriptPlayer& player)
{
    player.registry().add("dialogue",
        { "dialogue next|done|close [within S]",
            [](const ScriptCommand& c) {
                // Split in the same way as in runDialogue, so words accepted here split there too.
                auto words = StepWords::split(c, 0, { "within" });
                if (!words)
                    return Status::failure(words.error());
                // Exactly one word besides the option; this is what lets runDialogue read
                // positional[0] without a test.
                if (Status n = words->count(1, 1); !n)
                    return n;
                const std::string& what = words->positional[0];
                if (what != "next" && what != "done" && what != "close")
                    return Status::failure("next, done or close");
                // The time limit must be a number from 0 to 600; a bad one is refused by the check
                // instead of reaching the waits.
                return words->numberOption("within", 0, 600);
            },
            runDialogue });
    // Each opens its popup by name, as the quest system or a button would.
    player.registry().add("force-quest-popup",
        { "force-quest-popup dialogue QID intro|outro | reward QID | blitz-help [MID] | help", checkQuestPopup,
            runQuestPopup });
    // The member function state is handed over itself, so the values are gathered anew each time
    // the provider is called.
    player.context().setStateProvider("questpopups", state);
}

} // namespace tessaly
