/*
 * Plays a dialogue page by page, with characters that slide in from the screen's edges beside a
 * text panel. A show method loads a fresh layout and showPages collects the pages and sends the
 * first speaker in; the end of that slide reveals the panel. The Next button advances the page,
 * and Done sends the characters out, after which the delegate is told. Scene dialogues take their
 * steps from a quest action, while quest dialogues split one description text. Both share the page
 * list, the counter and the flags that decide what the end of a slide means.
 */
#include "quests/CharacterConversationController.h"
#include "quests/QuestSession.h"

#include "audio/SoundNames.h"
#include "foundation/StringUtils.h"
#include "quests/ActionObject.h"
#include "quests/QuestPopupData.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"
#include "ui/ResourcePaths.h"

#include <algorithm>
#include <cctype>

namespace tessaly {

namespace {

constexpr const char* kDialoguePageSeparator = "###";
constexpr const char* kDialogueLineBreak = "~~";
constexpr const char* kDialogueOpenSound = "SpeechBubbleOpen";
// The speaker whose art is drawn under another name.
constexpr const char* kDialogueAliasedSpeaker = "Zudazove";
constexpr const char* kDialogueAliasArt = "Zezadad";
constexpr const char* kDialogueLowResolutionFont = "Verdana-Bold";

// Quest dialogues sit lower than scene ones: characters by 129 points (439 to 568), the panel by
// 130 (284 to 414).
constexpr double kDialogueSceneY = 439;
constexpr double kDialogueQuestY = 568;
constexpr double kDialogueQuestOpeningY = 569;
constexpr double kDialogueLeftInPlaceX = 180;
constexpr double kDialogueRightInPlacePad = 880;
constexpr double kDialogueRightInPlacePhone = 1000;
constexpr Point kDialogueScenePanelCentre { 536, 284 };
constexpr Point kDialogueQuestPanelCentre { 536, 414 };
// The quest texts' group that names the speakers.
constexpr const char* kDialogueSpeakerNames = "characters.";

double dialogueRightInPlaceX()
{
    return ProgramSettings::isPadDevice() ? kDialogueRightInPlacePad : kDialogueRightInPlacePhone;
}

// Sets the state instead of toggling it, so mirroring a view twice leaves it mirrored and passing
// false restores it.
void dialogueMirror(const std::shared_ptr<ImageView>& view, bool mirrored)
{
    if (!view)
        return;
    view->setTransform(AffineTransform::identity());
    if (mirrored)
        view->setTransform(AffineTransform::scale(-1, 1));
}

// A missing key reads as an empty string, so a step without "side" is treated as one on the right.
std::string dialoguePageString(const Value& page, std::string_view key)
{
    const Value* value = page.isKeyed() ? page.find(key) : nullptr;
    return value ? stringValueOf(*value) : std::string();
}

// "A###B" gives "A" and "B". The remainder is added even when empty, so the result has at least
// one page, and an empty text gives a single blank one.
std::vector<std::string> dialogueSplitPages(const std::string& text)
{
    std::vector<std::string> pages;
    std::size_t start = 0;
    const std::string separator = kDialoguePageSeparator;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pages.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pages.push_back(text.substr(start));
    return pages;
}

} // namespace

// One controller serves the whole quest session; the layout and its font are set up here only when
// it is first made. The view is unhidden on each call because a scene dialogue without pages
// leaves it hidden.
std::shared_ptr<CharacterConversationController> CharacterConversationController::getInstance()
{
    return QuestSession::answer([](QuestSession& session) {
        auto& slot = session.objects().conversation;
        if (!slot) {
            slot = std::make_shared<CharacterConversationController>(session.views());
            slot->reloadLayout();
            if (slot->isViewLoaded())
                ViewManager::setCustomFont(*slot->view());
        }
        slot->view()->setHidden(false);
        return slot;
    });
}

// Does not create the controller, so the result is null until getInstance has been called.
std::shared_ptr<CharacterConversationController> CharacterConversationController::getInstanceIfMade()
{
    return QuestSession::answer([](QuestSession& quests) { return quests.objects().conversation; });
}

void CharacterConversationController::playSound(const char* key) const
{
    auto views = m_views.lock();
    if (views && views->hooks().playSound)
        views->hooks().playSound(key);
}

CharacterConversationController::CharacterConversationController(std::weak_ptr<ViewManager> views)
    : ViewController(kClassName)
    , m_views(std::move(views))
{
    outlet("skipView", skipView);
    outlet("textLabel", textLabel);
    outlet("nameLabel", nameLabel);
    outlet("leftCharacter", leftCharacter);
    outlet("rightCharacter", rightCharacter);
    outlet("bubbleImg", bubbleImg);
    outlet("nextButton", nextButton);
    outlet("doneButton", doneButton);
    outlet("toolTipView", toolTipView);
    action("nextButtonTouched:", [this](Control&) { nextButtonTouched(); });
    action("doneButtonTouched:", [this](Control&) { doneButtonTouched(); });
}

// Loading binds the outlets to the new views, so positions, pictures and hidden flags set on the
// old ones are gone and each show method sets them again. The root is stretched to the screen's
// width and keeps its height. On failure it returns before the view is replaced.
bool CharacterConversationController::reloadLayout()
{
    auto loaded = LayoutLoader::load(kClassName, *this);
    if (!loaded || loaded.value().empty()) {
        TRACE_LINE(kTraceErr, "layout {}: {}", kClassName, loaded ? std::string("empty") : loaded.error());
        return false;
    }
    auto root = loaded.value().front();
    const Rect frame = root->frame();
    root->setFrame({ frame.origin.x, frame.origin.y, ViewManager::screenWidthPoints(), frame.size.height });
    setView(root);
    // Every page's text in the dialogue font: a low-resolution phone cannot draw the game font small.
    if (textLabel)
        textLabel->setFont(
            Font { ProgramSettings::isLowResolutionPhone() ? kDialogueLowResolutionFont : ViewManager::kGameFont,
                ProgramSettings::isPadDevice() ? 16.0 : 26.0 });
    return true;
}

// Any dialogue on screen is taken down first. With show false that is all that happens, and no
// delegate is told.
void CharacterConversationController::showInterstitialCharacterConversion(
    bool show, const Value& data, std::weak_ptr<CharacterConversationControllerDelegate> newDelegate, int type)
{
    if (isViewLoaded())
        view()->removeFromSuperview();
    if (!show)
        return;
    // A new number makes slides still running for the previous dialogue report nothing when they
    // end.
    ++m_dialogue;
    const bool loaded = reloadLayout();
    // An expired delegate leaves the earlier one in place.
    if (!newDelegate.expired())
        delegate = newDelegate;
    isInterstitialMode = true;
    interstitialType = type;
    dataDic = data;
    bool shown = false;
    if (loaded) {
        skipView->setHidden(false);
        // Both characters wait with their centres exactly on the screen's edges. nextButtonTouched
        // compares against these same values to tell whether a character has yet to come in, so
        // the two places must change together.
        leftCharacter->setCenter({ 0, kDialogueSceneY });
        rightCharacter->setCenter({ ViewManager::screenWidthPoints(), kDialogueSceneY });
        toolTipView->setCenter(kDialogueScenePanelCentre);
        playSound(kDialogueOpenSound);
        shown = showPages(data);
    }
    if (!shown) {
        // Nothing to say: the scene (or the way home) goes on at once, and the empty overlay the
        // caller adds next stays out of sight.
        TRACE_LINE(kTraceWarn, "scene dialogue type {} has no pages: closed at once", type);
        view()->removeFromSuperview();
        view()->setHidden(true);
        // Set after showPages, which clears it, and before the call below: a delegate that opens
        // another dialogue from viewClosed has the flag cleared for that one, and setting it later
        // would silence its end.
        m_told = true;
        if (auto told = newDelegate.lock())
            told->viewClosed(data, type);
    }
}

void CharacterConversationController::showNormalCharacterConversion(
    bool show, const Value& data, std::weak_ptr<CharacterConversationControllerDelegate> newDelegate, int type)
{
    if (isViewLoaded())
        view()->removeFromSuperview();
    // Unlike the scene variant, this one counts a new dialogue and reloads the layout even when
    // show is false.
    ++m_dialogue;
    reloadLayout();
    if (!show)
        return;
    if (!newDelegate.expired())
        delegate = newDelegate;
    isInterstitialMode = false;
    questType = type;
    if (!skipView) {
        TRACE_LINE(kTraceErr, "quest dialogue without its layout");
        return;
    }
    skipView->setHidden(true);
    leftCharacter->setCenter({ kDialogueLeftInPlaceX, kDialogueQuestOpeningY });
    rightCharacter->setCenter({ dialogueRightInPlaceX(), kDialogueQuestOpeningY });
    toolTipView->setCenter(kDialogueQuestPanelCentre);
    showCharacterConversionWithData(data);
}

// Starts the pages in the mode already set, so the mode and type must be chosen first. In quest
// mode showPages fails only without a layout, and nobody is told of that; a scene without pages is
// reported closed at once, since no slide will end to do it.
void CharacterConversationController::showCharacterConversionWithData(const Value& data)
{
    if (!showPages(data) && isInterstitialMode) {
        m_told = true;
        if (auto told = delegate.lock())
            told->viewClosed(dataDic, interstitialType);
    }
}

// Clears the previous dialogue's state, gathers the pages, shows the first text and starts the
// speaker's slide. The panel stays hidden until animationStopped reveals it. Returns false without
// a layout, an action or any steps, in which case no slide was started and the caller has to
// report the end.
bool CharacterConversationController::showPages(const Value& data)
{
    dataDic = data;
    m_told = false;
    m_closing = false;
    m_leftArt.clear();
    m_rightArt.clear();
    if (!skipView)
        return false;
    nextButton->setHidden(true);
    doneButton->setHidden(true);
    leftCharacter->setHidden(true);
    rightCharacter->setHidden(true);
    toolTipView->setHidden(true);
    count = 0;
    splitedDescriptionArray.clear();
    if (isInterstitialMode) {
        auto action = QuestPopupData::actionFrom(data);
        if (!action)
            return false;
        // Any type other than the intro one reads the steps that follow the scene.
        const Value& steps
            = interstitialType == kSceneIntroType ? action->introInterstitialsArray : action->outroInterstitialsArray;
        // Deep copies keep the pages unchanged if the action's arrays are altered while the
        // dialogue is open.
        if (steps.isArray())
            for (const Value& step : steps.items())
                splitedDescriptionArray.push_back(step.deepCopy());
        if (splitedDescriptionArray.empty())
            return false;
    } else {
        const Value* text = data.isKeyed() ? data.find(kDescriptionKey) : nullptr;
        for (std::string& page : dialogueSplitPages(text ? stringValueOf(*text) : std::string()))
            splitedDescriptionArray.push_back(Value(std::move(page)));
    }
    // A single page goes straight to Done; Next appears only when there is a second page.
    if (splitedDescriptionArray.size() >= 2)
        nextButton->setHidden(false);
    else
        doneButton->setHidden(false);
    showPageText();
    if (!isInterstitialMode) {
        const Value* name = data.isKeyed() ? data.find(kLeftCharacterKey) : nullptr;
        const std::string character = name ? stringValueOf(*name) : std::string();
        // The character's name is used directly as the file name, without the alias and frame that
        // artNameFor applies to scene steps.
        setArt(leftCharacter, m_leftArt, character + ".png");
        showSpeaker(character, true);
        leftCharacter->setCenter({ 0, kDialogueQuestY });
        leftCharacter->setHidden(false);
        // Tells animationStopped that this slide is an entrance, so its end reveals the panel and
        // does not close the dialogue. It has to be set before the slide can end.
        animFlag = true;
        slide(leftCharacter, { kDialogueLeftInPlaceX, kDialogueQuestY }, true);
        return true;
    }
    const Value& page = splitedDescriptionArray.front();
    const bool flip = flipIsTrue(dialoguePageString(page, "flip"));
    const std::string speaker = dialoguePageString(page, "char_by_name");
    const std::string art = artNameFor(speaker, dialoguePageString(page, "frame"));
    showSpeaker(speaker, dialoguePageString(page, "side") == "left");
    if (dialoguePageString(page, "side") == "left") {
        setArt(leftCharacter, m_leftArt, art);
        leftCharacter->setCenter({ 0, kDialogueSceneY });
        leftCharacter->setHidden(false);
        if (flip)
            dialogueMirror(leftCharacter, true);
        animFlag = true;
        slide(leftCharacter, { kDialogueLeftInPlaceX, kDialogueSceneY }, true);
    } else {
        setArt(rightCharacter, m_rightArt, art);
        rightCharacter->setCenter({ ViewManager::screenWidthPoints(), kDialogueSceneY });
        rightCharacter->setHidden(false);
        if (flip)
            dialogueMirror(rightCharacter, true);
        // The bubble is mirrored for a speaker on the right; nextButtonTouched turns it back
        // before laying out the next step.
        dialogueMirror(bubbleImg, true);
        animFlag = true;
        slide(rightCharacter, { dialogueRightInPlaceX(), kDialogueSceneY }, true);
    }
    return true;
}

// A scene page is a dictionary with a "text" entry, a quest page is the text itself. The counter
// must be a valid index, so callers run this only with a non-empty page list.
void CharacterConversationController::showPageText()
{
    const Value& page = splitedDescriptionArray[std::size_t(count)];
    textLabel->setText(pageText(isInterstitialMode ? dialoguePageString(page, "text") : stringValueOf(page)));
}

void CharacterConversationController::showSpeaker(const std::string& speaker, bool left)
{
    if (!nameLabel)
        return;
    const std::string name = speakerName(speaker);
    nameLabel->setText(name);
    nameLabel->setHidden(name.empty());
    // The tag stands over the panel's corner on the speaker's side.
    const Rect panel = toolTipView ? toolTipView->bounds() : Rect();
    Rect tag = nameLabel->frame();
    // Measures the tag's distance from the edge it is nearer to, so repeated calls do not make it
    // drift. On a panel 400 wide, a tag 100 wide at x 20 has inset 20 and moves to 280 for the
    // right side; from 280 the inset is again 400 - 280 - 100 = 20.
    const double inset
        = tag.origin.x < panel.size.width / 2 ? tag.origin.x : panel.size.width - tag.origin.x - tag.size.width;
    tag.origin.x = left ? inset : panel.size.width - inset - tag.size.width;
    nameLabel->setFrame(tag);
}

void CharacterConversationController::setArt(
    const std::shared_ptr<ImageView>& character, std::string& shown, const std::string& fileName)
{
    // The application's pictures, read past the image cache: a dialogue's art is seen once.
    auto image = Image::namedUncached(fileName);
    // Remembers the name only if the picture loaded. Otherwise the name is empty and the view is
    // given a null image, so the previous speaker's art is not kept.
    shown = image ? fileName : std::string();
    character->setImage(image);
}

void CharacterConversationController::slide(const std::shared_ptr<ImageView>& character, Point to, bool tellEnd)
{
    // Each slide takes a new number, which cancels the report of any slide before it, whether or
    // not this one reports its own end. The callback holds the controller weakly, so a running
    // animation does not keep it alive.
    const std::uint64_t slideId = ++m_slide;
    const std::uint64_t dialogue = m_dialogue;
    std::weak_ptr<CharacterConversationController> weak
        = std::static_pointer_cast<CharacterConversationController>(shared_from_this());
    View::beginAnimations(kSlideAnimation);
    View::setAnimationDuration(kSlideSeconds);
    if (tellEnd)
        View::setAnimationDidStop([weak, slideId, dialogue](const std::string&, bool, const Value&) {
            auto self = weak.lock();
            // Only the end of the latest slide of this dialogue counts: a slide cut short by a
            // newer one, or one of a dialogue since replaced, reports nothing.
            if (self && self->m_slide == slideId && self->m_dialogue == dialogue)
                self->animationStopped();
        });
    character->setCenter(to);
    View::commitAnimations();
}

void CharacterConversationController::nextButtonTouched()
{
    // Ignores taps while closing and on the last page: with 3 pages and the counter at 2, 2 + 1
    // reaches 3 and nothing moves.
    if (m_closing || std::size_t(count) + 1 >= splitedDescriptionArray.size())
        return;
    ++count;
    if (!isInterstitialMode) {
        playSound(sounds::kButtonClickYes);
        showPageText();
    } else {
        // Undoes the mirroring left by a speaker on the right, so a step on the left gets the
        // plain bubble.
        dialogueMirror(bubbleImg, false);
        showPageText();
        const Value& page = splitedDescriptionArray[std::size_t(count)];
        const bool flip = flipIsTrue(dialoguePageString(page, "flip"));
        const std::string speaker = dialoguePageString(page, "char_by_name");
        const std::string art = artNameFor(speaker, dialoguePageString(page, "frame"));
        showSpeaker(speaker, dialoguePageString(page, "side") == "left");
        if (dialoguePageString(page, "side") == "left") {
            setArt(leftCharacter, m_leftArt, art);
            leftCharacter->setHidden(false);
            if (flip)
                dialogueMirror(leftCharacter, true);
            // Only a character still at its starting edge slides in. One that has already entered
            // just changes its picture, and the panel stays as it is.
            if (leftCharacter->center().x == 0) {
                animFlag = true;
                slide(leftCharacter, { kDialogueLeftInPlaceX, kDialogueSceneY }, true);
            }
        } else {
            setArt(rightCharacter, m_rightArt, art);
            rightCharacter->setHidden(false);
            if (flip)
                dialogueMirror(rightCharacter, true);
            dialogueMirror(bubbleImg, true);
            if (rightCharacter->center().x == ViewManager::screenWidthPoints()) {
                animFlag = true;
                slide(rightCharacter, { dialogueRightInPlaceX(), kDialogueSceneY }, true);
            }
        }
    }
    // On reaching the last page Next gives way to Done; with 3 pages this happens when the counter
    // becomes 2.
    if (std::size_t(count) + 1 == splitedDescriptionArray.size()) {
        nextButton->setHidden(true);
        doneButton->setHidden(false);
    }
}

void CharacterConversationController::doneButtonTouched()
{
    // A second tap while the characters leave changes nothing: the delegate hears once.
    if (m_closing || !toolTipView)
        return;
    m_closing = true;
    toolTipView->setHidden(true);
    // Marks the coming slide as an exit, so its end closes the dialogue. Starting that slide also
    // cancels the report of an entrance still under way, which would otherwise arrive with this
    // flag cleared and close too early.
    animFlag = false;
    if (isInterstitialMode) {
        // Both characters leave, but only the left one's slide reports its end. The right one
        // moves in an animation block of its own without a callback, so the close is triggered
        // once.
        slide(leftCharacter, { 0, kDialogueSceneY }, true);
        View::beginAnimations(kSlideAnimation);
        View::setAnimationDuration(kSlideSeconds);
        rightCharacter->setCenter({ ViewManager::screenWidthPoints(), kDialogueSceneY });
        View::commitAnimations();
    } else {
        playSound(sounds::kButtonClickYes);
        slide(leftCharacter, { 0, kDialogueQuestY }, true);
    }
    TRACE_LINE(kTraceInfo, "return to garden button clicked.");
}

// Handles both kinds of slide end. After an entrance it reveals the panel and waits for the user;
// after an exit it removes the view and tells the delegate, unless the end was already told.
void CharacterConversationController::animationStopped()
{
    if (animFlag) {
        toolTipView->setHidden(false);
        animFlag = false;
        return;
    }
    if (m_told)
        return;
    // Set before the delegate is called, because viewClosed may open a new dialogue on this same
    // controller, which clears the flag for itself.
    m_told = true;
    view()->removeFromSuperview();
    if (auto told = delegate.lock())
        told->viewClosed(dataDic, isInterstitialMode ? interstitialType : questType);
}

// Prefers the picture for the step's frame and falls back to the plain one: speaker "Mira" with
// frame "2" gives "Mira_2.png" if that file is found, otherwise "Mira.png". The alias is applied
// first, so it affects both names. The plain file is not checked here; setArt copes with its
// absence.
std::string CharacterConversationController::artNameFor(const std::string& speaker, const std::string& frame)
{
    const std::string name = speaker == kDialogueAliasedSpeaker ? std::string(kDialogueAliasArt) : speaker;
    if (!frame.empty() && ResourcePaths::find(name + "_" + frame + ".png"))
        return name + "_" + frame + ".png";
    return name + ".png";
}

// Looks up "characters.Mira" for speaker "Mira". An empty result, for no speaker or no stored
// name, makes showSpeaker hide the tag.
std::string CharacterConversationController::speakerName(const std::string& speaker)
{
    if (speaker.empty())
        return {};
    const std::string path = kDialogueSpeakerNames + speaker;
    auto name = UITextManager::getQuestTextByKey(path);
    // A text the store does not hold answers its own path.
    return name && *name != path ? *name : std::string();
}

// Leading spaces, one sign and any zeros are skipped, and the next character decides: "1", "-1",
// "007" and " yes" are true, while "", "0", "+0" and "no" are false.
bool CharacterConversationController::flipIsTrue(const std::string& flip)
{
    // The boolean reading of a text: a leading sign, then "Y", "y", "T", "t" or a non-zero digit.
    std::size_t at = 0;
    // The cast is needed because isspace is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    while (at < flip.size() && std::isspace(static_cast<unsigned char>(flip[at])))
        ++at;
    if (at < flip.size() && (flip[at] == '+' || flip[at] == '-'))
        ++at;
    while (at < flip.size() && flip[at] == '0')
        ++at;
    if (at >= flip.size())
        return false;
    const char c = flip[at];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string CharacterConversationController::pageText(const std::string& raw)
{
    std::string text = raw;
    const std::string mark = kDialogueLineBreak;
    // The search resumes just past the inserted line break, so "a~~~~b" becomes "a", two breaks
    // and "b", while a single "~" is left as it is.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
        text.replace(at, mark.size(), "\n");
    return text;
}

} // namespace tessaly
