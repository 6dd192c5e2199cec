/*
 * Reports the crystal and chapter offers on screen and presses their buttons for a script. The
 * state provider gives the player's balances and unlocked offer chapters, then adds one member for
 * each offer popup or page that is open. The steps find their target with the same lookups as the
 * state, so what the state shows is what a step acts on. Presses go through the context's tapView,
 * and a missing popup or page is reported as a failed step. The check function must have accepted
 * the words before the run function reads them.
 */
#include "script/steps/OfferSteps.h"
#include "script/steps/LabelState.h"

#include "hog/play/SceneSelectPanel.h"
#include "script/ScriptContext.h"
#include "script/ScriptPlayer.h"
#include "script/StepWords.h"
#include "server/ServerSession.h"
#include "server/missions/HOGModel.h"
#include "server/modelInterface/GameModel.h"
#include "server/player/UserModel.h"
#include "server/vo/StoryVO.h"
#include "shell/ViewManager.h"
#include "store/AdChapterView.h"
#include "store/ChapterUnlockedPopup.h"
#include "store/NeedMoreCrystalPopup.h"
#include "store/OfferSupport.h"
#include "store/TimeCrystalLockedScenePopup.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// Null when the popup is not open, and also when the popup found under that name is of another
// type.
template <class T> std::shared_ptr<T> openOfferPopup(const char* className)
{
    return std::dynamic_pointer_cast<T>(ViewManager::sharedInstance()->getPopupIfOpen(className));
}

// Tests the view's own flag only: a view inside a hidden parent still counts as shown. A null view
// counts as not shown.
bool shown(const View* view)
{
    return view && !view->isHidden();
}

// The offer page of the selection's current page, if that page is one.
std::shared_ptr<AdChapterView> offerInView()
{
    auto panel = openOfferPopup<SceneSelectPanel>(SceneSelectPanel::kClassName);
    if (!panel)
        return nullptr;
    // The same test runs for the crystal tab and the featured tab; comparing the array's address
    // tells which page number and which tab belong to it.
    for (const auto* pages : { &panel->m_timeCrystalChapterViewArray, &panel->m_featuredChapterViewArray }) {
        const int page = pages == &panel->m_timeCrystalChapterViewArray ? panel->m_currentTimeCrystalPage
                                                                        : panel->m_currentFeaturedStoryPage;
        const int tab
            = pages == &panel->m_timeCrystalChapterViewArray ? SceneSelectPanel::kCrystal : SceneSelectPanel::kFeatured;
        // The page number is tested for being negative before the cast, since -1 as an unsigned
        // size would become a huge index. A page that is not an offer gives null from the cast.
        if (panel->m_currentTab == tab && page >= 0 && static_cast<std::size_t>(page) < pages->size())
            return std::dynamic_pointer_cast<AdChapterView>((*pages)[static_cast<std::size_t>(page)]);
    }
    return nullptr;
}

Value offersState()
{
    ServerSession& server = ViewManager::sharedInstance()->server();
    // The user may be missing, in which case gold and silver read 0.
    auto player = server.user();
    auto game = server.model<GameModel>();
    Value state = Value::dictionary({ { "crystals", Value::integer(OfferSupport::crystalCount(server)) },
        { "gold", Value::integer(player ? player->realCash() : 0) },
        { "silver", Value::integer(player ? player->ingameCash() : 0) } });
    Value unlocked = Value::array();
    // Featured stories come first, then the crystal ones, each in its list's order. Both models
    // are needed; without either one the member is an empty array. A story held by both lists
    // would appear twice.
    if (auto missions = server.model<HOGModel>(); missions && game)
        for (const auto* list : { &missions->m_featuredStoriesArray(), &missions->m_timeCrystalsArray() })
            if (*list)
                for (const auto& story : **list)
                    if (story && game->isStoryUnlocked(story->stid))
                        unlocked.append(Value::integer(story->stid));
    state.set("unlockedOfferChapters", unlocked);
    // The busy overlays are looked for by tag in the whole popup layer, not inside the popup or
    // page they belong to.
    const auto& layer = ViewManager::sharedInstance()->popupLayer();
    if (auto popup = openOfferPopup<NeedMoreCrystalPopup>(NeedMoreCrystalPopup::kClassName)) {
        Value tiers = Value::array();
        // Hidden tiers are skipped, so a row's place is not its tier number. With tier 1 hidden,
        // the first row is tier 2, and the script still presses it as "offers tier 2".
        for (std::size_t i = 0; i < NeedMoreCrystalPopup::kTiers; ++i) {
            const auto& button = popup->btnTier[i];
            if (!shown(button.get()))
                continue;
            tiers.append(Value::dictionary({ { "title", Value(button->titleForState(ControlStateNormal)) },
                { "icon",
                    Value(popup->tierGold[i] && popup->tierGold[i]->image() ? popup->tierGold[i]->image()->name()
                                                                            : std::string()) } }));
        }
        Value labels = Value::array();
        // Six tags in a row, from kFirstLabelTag to kFirstLabelTag + 5. A tag with no view, or
        // whose view is not a label, is skipped, so the rows close up.
        for (int tag = NeedMoreCrystalPopup::kFirstLabelTag; tag < NeedMoreCrystalPopup::kFirstLabelTag + 6; ++tag)
            if (auto* label = dynamic_cast<Label*>(popup->view()->viewWithTag(tag)))
                labels.append(Value(label->text()));
        state.set("needMore",
            Value::dictionary({ { "tiers", tiers }, { "labels", labels },
                { "askFriends", popup->btnRequestFriends && popup->btnRequestFriends->isEnabled() },
                { "busy", layer && layer->viewWithTag(NeedMoreCrystalPopup::kOverlayTag) != nullptr } }));
    }
    if (auto popup = openOfferPopup<TimeCrystalLockedScenePopup>(TimeCrystalLockedScenePopup::kClassName)) {
        // The bar's progress is given as the width of its front picture in points of its parent;
        // without that picture the value is empty.
        state.set("lockedScene",
            Value::dictionary(
                { { "header", labelState(popup->lblHeaderText) }, { "subheader", labelState(popup->lblSubHeaderText) },
                    { "progress", labelState(popup->lblUnlockProgressText) },
                    { "barWidth",
                        popup->imgQuestProgressFront ? Value(popup->imgQuestProgressFront->frame().size.width)
                                                     : Value() } }));
    }
    if (auto page = offerInView()) {
        Value scenes = Value::array();
        for (const auto& name : { page->m_scene1Name, page->m_scene2Name, page->m_scene3Name })
            if (shown(name.get()))
                scenes.append(Value(name->text()));
        // Pictures are counted apart from the names, so a scene whose name shows without its
        // picture makes the two numbers differ.
        int pictures = 0;
        for (const auto& picture : { page->m_scene1, page->m_scene2, page->m_scene3 })
            pictures += shown(picture.get()) ? 1 : 0;
        // An stid of 0 means the page holds no story. "counting" says whether a countdown timer
        // exists, whatever the timer's label reads.
        state.set("chapterOffer",
            Value::dictionary({ { "stid", Value::integer(page->m_currentStory ? page->m_currentStory->stid : 0) },
                { "crystal", page->m_currentCrystalStory != nullptr },
                { "title", Value(page->titlePart1Text ? page->titlePart1Text->text() : std::string()) },
                { "subtitle", labelState(page->titlePart2Text) }, { "name", labelState(page->m_chapterNameText) },
                { "caption", labelState(page->m_timeExpireText) }, { "timer", labelState(page->m_timerText) },
                { "counting", page->m_countdownTimer != nullptr },
                { "price", page->m_buyButton ? Value(page->m_buyButton->titleForState(ControlStateNormal)) : Value() },
                { "scenes", scenes }, { "scenePictures", Value::integer(pictures) },
                { "busy", layer && layer->viewWithTag(AdChapterView::kOverlayTag) != nullptr } }));
    }
    if (auto popup = openOfferPopup<ChapterUnlockedPopup>(ChapterUnlockedPopup::kClassName)) {
        state.set("unlockedPopup",
            Value::dictionary(
                { { "title", labelState(popup->m_popupTitle) }, { "name", labelState(popup->m_chapterName) },
                    { "stid", Value::integer(popup->m_currentStory ? popup->m_currentStory->stid : 0) } }));
    }
    return state;
}

Status checkOffers(const ScriptCommand& c)
{
    // A word that is not a number counts as 0 and fails the lower bound, so "tier x", "tier 0" and
    // "tier 4" are all refused while "tier 2" passes.
    if (c.args.size() == 2 && c.args[0] == "tier" && StepWords::wholeNumber(c.args[1]).value_or(0) >= 1
        && StepWords::wholeNumber(c.args[1]).value_or(0) <= 3)
        return {};
    if (c.args.size() == 1 && (c.args[0] == "buy" || c.args[0] == "play"))
        return {};
    return Status::failure("offers tier N (1 to 3), offers buy or offers play");
}

Status runOffers(ScriptContext& context, const ScriptCommand& c)
{
    if (c.args[0] == "tier") {
        auto popup = openOfferPopup<NeedMoreCrystalPopup>(NeedMoreCrystalPopup::kClassName);
        if (!popup)
            return Status::failure("the crystal popup is not open");
        // Scripts count tiers from 1 and the array from 0: "tier 3" presses btnTier[2]. The
        // dereference relies on checkOffers having accepted the number.
        const auto tier = static_cast<std::size_t>(*StepWords::wholeNumber(c.args[1]) - 1);
        // A hidden tier gets its own message here, before a tap is tried.
        if (!shown(popup->btnTier[tier].get()))
            return Status::failure("no crystal tier " + c.args[1]);
        return context.tapView(popup->btnTier[tier].get(), "crystal tier " + c.args[1]);
    }
    if (c.args[0] == "buy") {
        // The page must be the current one of the selected tab; an offer on another page or tab is
        // not pressed.
        auto page = offerInView();
        if (!page)
            return Status::failure("no chapter offer in view");
        return context.tapView(page->m_buyButton.get(), "the chapter offer's buy button");
    }
    // Only "play" is left here, because checkOffers lets no fourth word through.
    auto popup = openOfferPopup<ChapterUnlockedPopup>(ChapterUnlockedPopup::kClassName);
    if (!popup)
        return Status::failure("the chapter-unlocked popup is not open");
    return context.tapView(popup->m_buttonPlayNow.get(), "the play-now button");
}

} // namespace

void OfferSteps::attach(ScriptPlayer& player)
{
    // One step name serves all three words; the first argument picks the button.
    player.registry().add("offers", { "offers tier N | buy | play", checkOffers, runOffers });
    player.context().setStateProvider(kStateName, offersState);
}

} // namespace tessaly
