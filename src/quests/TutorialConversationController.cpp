/*
 * Keeps one speech-bubble controller in the quest session and refills it for each tutorial step. A
 * show detaches the old view, loads the layout again, which also rebinds the outlets, and then
 * applies fonts, texts, pictures and positions from the step's dictionary. The two buttons change
 * no step themselves: they post a clean-up notification carrying a step number, and the step
 * machine takes the bubble down and moves on.
 */
#include "quests/TutorialConversationController.h"
#include "quests/QuestSession.h"

#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "quests/TutorialManager.h"
#include "quests/TutorialStepTable.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/SharedNames.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

namespace {

constexpr Point kBubbleCharacterCentre { 175, 580 };
constexpr Point kBubbleTipCentre { 536, 368 };
constexpr Point kBubbleSkipCharacterCentre { 175, 430 };
constexpr Point kBubbleSkipTipCentre { 540, 250 };

// False for data that isn't keyed or lacks the key, so a step's dictionary need only name the
// flags it turns on.
bool bubbleFlag(const Value& data, const char* key)
{
    const Value* value = data.isKeyed() ? data.find(key) : nullptr;
    return value && boolValueOf(*value);
}

std::string bubbleText(const Value& data, const char* key)
{
    const Value* value = data.isKeyed() ? data.find(key) : nullptr;
    return value ? stringValueOf(*value) : std::string();
}

} // namespace

std::shared_ptr<TutorialConversationController> TutorialConversationController::getInstance()
{
    return QuestSession::answer([](QuestSession& quests) {
        // A reference into the session's storage, so the new controller stays there for later
        // calls, even if its layout failed to load.
        auto& slot = quests.objects().tutorialBubble;
        if (!slot) {
            slot = std::make_shared<TutorialConversationController>();
            if (slot->reloadLayout()) {
                if (slot->nextButton)
                    slot->nextButton->setTitle(
                        UITextManager::getPanelTextByKey(kNextTitleKey, kClassName).value_or(std::string()));
                ViewManager::setCustomFont(*slot->view());
            }
        }
        if (slot->isViewLoaded())
            slot->view()->setHidden(false);
        return slot;
    });
}

std::shared_ptr<TutorialConversationController> TutorialConversationController::getInstanceIfMade()
{
    // Neither makes the controller nor unhides its view, which is what clean-up code needs; the
    // result may be null.
    return QuestSession::answer([](QuestSession& quests) { return quests.objects().tutorialBubble; });
}

TutorialConversationController::TutorialConversationController()
    : ViewController(kClassName)
{
    outlet("titleLabel", titleLabel);
    outlet("textLabel", textLabel);
    outlet("leftCharacter", leftCharacter);
    outlet("bubbleImg", bubbleImg);
    outlet("nextButton", nextButton);
    outlet("toolTipView", toolTipView);
    outlet("skipView", skipView);
    action("nextButtonTouched:", [this](Control&) { nextButtonTouched(); });
    action("skipButtonTouched:", [this](Control&) { skipButtonTouched(); });
}

bool TutorialConversationController::reloadLayout()
{
    auto loaded = LayoutLoader::load(kClassName, *this);
    // On failure the view set before stays in place and the caller gets false.
    if (!loaded || loaded.value().empty()) {
        TRACE_LINE(kTraceErr, "layout {}: {}", kClassName, loaded ? std::string("empty") : loaded.error());
        return false;
    }
    auto root = loaded.value().front();
    root->setFrame({ 0, 0, ViewManager::screenWidthPoints(), ViewManager::screenHeightPoints() });
    setView(root);
    return true;
}

void TutorialConversationController::showCharacterConversionWithData(const Value& data)
{
    if (isViewLoaded()) {
        // Must come before the reload: setView replaces the handle to this view, and it would
        // otherwise stay in its layer beneath the new one.
        view()->removeFromSuperview();
        view()->setHidden(false);
    }
    if (!reloadLayout() || !toolTipView || !leftCharacter || !skipView)
        return;
    const bool pad = ProgramSettings::isPadDevice();
    textLabel->setFont(Font { ViewManager::kGameFont, pad ? 16.0 : 26.0 });
    titleLabel->setFont(Font { kTitleFont, pad ? 16.0 : 27.0 });
    nextButton->titleLabel().setFont(Font { ViewManager::kGameFont, pad ? 15.0 : 26.0 });

    // A deep copy, so nextButtonTouched still finds this step's number if the caller changes its
    // dictionary.
    dataDic = data.deepCopy();
    titleLabel->setText(bubbleText(data, TutorialStepTable::kTitleKey));
    textLabel->setText(bubbleText(data, TutorialStepTable::kDescriptionKey));

    leftCharacter->setHidden(bubbleFlag(data, TutorialStepTable::kCharacterHiddenKey));
    m_characterArt = bubbleFlag(data, TutorialStepTable::kThinkingKey) ? kThinkingArt : kCharacterArt;
    leftCharacter->setImage(Image::namedUncached(m_characterArt));

    // Skip mode moves the guide and the bubble to smaller y values, 580 to 430 and 368 to 250.
    if (bubbleFlag(data, TutorialStepTable::kSkipModeKey)) {
        skipView->setHidden(false);
        leftCharacter->setCenter(kBubbleSkipCharacterCentre);
        toolTipView->setCenter(kBubbleSkipTipCentre);
    } else {
        skipView->setHidden(true);
        leftCharacter->setCenter(kBubbleCharacterCentre);
        toolTipView->setCenter(kBubbleTipCentre);
    }

    const bool box = bubbleFlag(data, TutorialStepTable::kBoxBubbleKey);
    m_bubbleArt = box ? kBoxBubbleArt : kBubbleArt;
    bubbleImg->setImage(Image::namedUncached(m_bubbleArt));
    nextButton->setBackgroundImage(Image::namedUncached(box ? kBoxNextButtonArt : kNextButtonArt));
}

void TutorialConversationController::removeSelfFromSuperView()
{
    if (isViewLoaded())
        view()->removeFromSuperview();
}

void TutorialConversationController::nextButtonTouched()
{
    // The bubble of step 4, for example, posts a clean-up of 4, on which TutorialManager removes
    // it and shows 5; without a step number 0 is posted.
    const Value* step = dataDic.isKeyed() ? dataDic.find(TutorialStepTable::kStepKey) : nullptr;
    NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
        Value::dictionary({ { names::kTutorialStepKey, Value::integer(step ? longLongValueOf(*step) : 0) },
            { names::kStepModeKey, Value::integer(TutorialManager::kCleanUpMode) } }));
}

void TutorialConversationController::skipButtonTouched()
{
    auto manager = TutorialManager::existingInstance();
    // Without a manager, -1 matches neither pair below and nothing is posted.
    const int current = manager ? manager->currentTutorialStep() : -1;
    auto post = [](int step) {
        NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
            Value::dictionary({ { names::kTutorialStepKey, Value::integer(step) },
                { names::kStepModeKey, Value::integer(TutorialManager::kCleanUpMode) } }));
    };
    // The scene's two introductions and its two closing bubbles go as pairs.
    if (current == 7 || current == 8)
        post(8);
    // Skipping at 11 cleans up 12 directly, so bubble 12 is not shown and step 13 follows; in the
    // first pair a skip at 7 leads to 9 the same way.
    if (current == 11 || current == 12)
        post(12);
}

} // namespace tessaly
