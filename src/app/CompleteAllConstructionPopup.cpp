/*
 * Asks the player to confirm finishing all construction at once for a price. Initialising loads
 * the layout, fills in the texts and puts the current cost from the game model on the submit
 * button; a notification on entering the foreground refreshes that cost. Submitting sends the
 * request through the scene coordinator, tells the optional handle passed in the data dictionary
 * to hide, then closes. The other two buttons only close.
 */
#include "app/CompleteAllConstructionPopup.h"

#include "app/GameViewController.h"
#include "app/ViewManager.h"
#include "garden/world/HidePopUpHandle.h"
#include "hog/scene/HOGManager.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/texts/UITextManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

std::string uiText(const char* key)
{
    // A text the store lacks shows as its own key instead of leaving the control blank.
    return UITextManager::getUITextByKey(key, CompleteAllConstructionPopup::kTexts).value_or(key);
}

} // namespace

CompleteAllConstructionPopup::CompleteAllConstructionPopup()
{
    // The outlets and actions are registered in the constructor so that they are in place before
    // initWithDict loads the layout.
    outlet("submitButton", submitButton);
    outlet("closeButton", closeButton);
    outlet("cancleButton", cancleButton);
    outlet("m_popupTitle", m_popupTitle);
    outlet("m_popupMessage", m_popupMessage);
    action("submitButtonClicked:", [this](Control&) { submitButtonClicked(); });
    action("cancleButtonClicked:", [this](Control&) { cancleButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool CompleteAllConstructionPopup::init()
{
    return initWithDict(Value::dictionary());
}

bool CompleteAllConstructionPopup::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    // Data that is not keyed is replaced by an empty dictionary, so submitButtonClicked can look
    // up the delegate key whatever the caller passed.
    dataDict = data.isKeyed() ? data : Value::dictionary();
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFontAndShadow(*view());
    centreViewOnScreen();
    m_popupTitle->setText(uiText("title"));
    m_popupMessage->setText(uiText("message"));
    cancleButton->setTitle(uiText("left_button_text"));
    updateConstructionCost();
    // Observed only after the layout has loaded, because the callback writes to submitButton.
    m_foregroundObserver
        = NotificationCenter::defaultCenter().observe(GameViewController::kUserDataUpdatedInEnteringForeground, nullptr,
            [this](const Notification&) { updateConstructionCost(); });
    return true;
}

std::string CompleteAllConstructionPopup::submitTitle(const std::string& pattern, int cost)
{
    std::string title = pattern;
    const std::string placeholder = kCostPlaceholder;
    // Replaces each placeholder in turn, resuming after the inserted price so that new text is not
    // searched again. With P as the placeholder and a cost of 25, "P now, P later" becomes "25
    // now, 25 later"; a pattern without one comes back unchanged.
    for (auto at = title.find(placeholder); at != std::string::npos; at = title.find(placeholder, at)) {
        const std::string price = std::to_string(cost);
        title.replace(at, placeholder.size(), price);
        at += price.size();
    }
    return title;
}

void CompleteAllConstructionPopup::updateConstructionCost()
{
    auto models = ModelManager::getModelManagerInstance();
    auto game = models ? models->getModelAs<GameModel>(GameModel::kClassName) : nullptr;
    // Without a model manager or game model the button shows a cost of 0.
    const int cost = game ? game->getBuildingRemainingConstructionTimeCost() : 0;
    submitButton->setTitle(submitTitle(uiText("right_button_text"), cost));
}

void CompleteAllConstructionPopup::submitButtonClicked()
{
    // Holds a reference for the whole handler: hiding or closing may release the last other one
    // while this method is still running.
    auto self = shared_from_this();
    HOGManager::sharedInstance()->sendFinishAllConstruction();
    if (auto handle = dataDict[kDelegateKey].recordAs<HidePopUpHandle>())
        handle->hidePopUp();
    close();
}

void CompleteAllConstructionPopup::cancleButtonClicked()
{
    auto self = shared_from_this();
    close();
}

void CompleteAllConstructionPopup::closeButtonClicked()
{
    auto self = shared_from_this();
    close();
}

} // namespace tessaly
