/*
 * Fills the popup from its layout and the text store, prices the submit button and passes a
 * confirmed purchase to the scene coordinator. The constructor binds outlets and actions by name,
 * so that loading the layout in initWithDict can supply the buttons and labels used after it. The
 * price is worked out once there and again on each foreground notification.
 */
#include "hog/scene/CompleteAllConstructionPopup.h"
#include "server/ServerSession.h"

#include "hog/scene/HOGManager.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/GameModel.h"
#include "server/modelInterface/ModelManager.h"
#include "server/texts/UITextManager.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "shell/popups/HidePopUpHandle.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

// A missing text (the store answers one with its key path) falls back to the built-in wording, so
// the price always shows.
std::string uiText(const char* key, const char* fallback)
{
    auto text = UITextManager::getUITextByKey(key, CompleteAllConstructionPopup::kTexts);
    if (!text || text->find(key) != std::string::npos)
        return fallback;
    return *text;
}

void setTitleForEveryState(Button& button, const std::string& title)
{
    // The three states are set one by one, so a pressed or selected button shows the same wording
    // and price.
    for (unsigned state :
        { unsigned(ControlStateNormal), unsigned(ControlStateHighlighted), unsigned(ControlStateSelected) })
        button.setTitle(title, state);
}

} // namespace

CompleteAllConstructionPopup::CompleteAllConstructionPopup()
{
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
    // A value without keys is replaced by an empty dictionary, so submitButtonClicked can look up
    // the delegate in either case.
    dataDict = data.isKeyed() ? data : Value::dictionary();
    // This has to come before the texts are set: the labels and buttons are dereferenced below
    // without a check.
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFontAndShadow(*view());
    centreViewOnScreen();
    m_popupTitle->setText(uiText("title", "立即完成建造"));
    m_popupMessage->setText(uiText("message", "花金币让所有正在建造的建筑立即完工吗？"));
    setTitleForEveryState(*cancleButton, uiText("left_button_text", "取消"));
    updateConstructionCost();
    m_foregroundObserver
        = NotificationCenter::defaultCenter().observe(IMainViewController::kUserDataUpdatedInEnteringForeground,
            nullptr, [this](const Notification&) { updateConstructionCost(); });
    return true;
}

std::string CompleteAllConstructionPopup::submitTitle(const std::string& pattern, int cost)
{
    std::string title = pattern;
    const std::string placeholder = kCostPlaceholder;
    for (auto at = title.find(placeholder); at != std::string::npos; at = title.find(placeholder, at)) {
        const std::string price = std::to_string(cost);
        title.replace(at, placeholder.size(), price);
        // The search goes on behind the inserted price. With a cost of 25,
        // "%complete_construction_cost% 金币完成" becomes "25 金币完成"; a pattern without the placeholder
        // comes back unchanged.
        at += price.size();
    }
    return title;
}

void CompleteAllConstructionPopup::updateConstructionCost()
{
    auto game = server().model<GameModel>();
    // Without a game model the price shown is 0.
    const int cost = game ? game->getBuildingRemainingConstructionTimeCost() : 0;
    setTitleForEveryState(
        *submitButton, submitTitle(uiText("right_button_text", "%complete_construction_cost% 金币完成"), cost));
}

void CompleteAllConstructionPopup::submitButtonClicked()
{
    // Holds the popup until the method returns, since hiding the popover or closing may release
    // its last other owner.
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
