/*
 * Builds the data for the more-neighbours popup, fills the popup from it and handles its two
 * buttons. The constructor ties the layout's outlet and action names to members before
 * initWithDict loads the layout, and the widgets can be used only after that load. Either button
 * reports the tutorial step through sendTutorialNotification before the popup closes.
 */
#include "social/AddMoreNeighborPopUp.h"

#include "foundation/DeviceInfo.h"
#include "foundation/NotificationCenter.h"
#include "foundation/StringUtils.h"
#include "server/texts/UITextManager.h"
#include "shell/IMainViewController.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

std::string tutorialText(const char* key)
{
    // A missing text falls back to its class and key, so "title" gives
    // "GetMoreNeighborPopup.title" rather than an empty header.
    return UITextManager::getUITextByKey(key, AddMoreNeighborPopUp::kTutorialTexts)
        .value_or(std::string(AddMoreNeighborPopUp::kTutorialTexts) + "." + key);
}

} // namespace

AddMoreNeighborPopUp::AddMoreNeighborPopUp()
{
    outlet("headerText", headerText);
    outlet("descriptionText", descriptionText);
    outlet("getMoreButton", getMoreButton);
    outlet("closeButton", closeButton);
    outlet("neighborImage", neighborImage);
    action("getMoreButtonClicked:", [this](Control&) { getMoreButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

Value AddMoreNeighborPopUp::tutorialData()
{
    return Value::dictionary({ { "headerText", tutorialText("title") }, { "descriptionText", tutorialText("desc") } });
}

Value AddMoreNeighborPopUp::expansionData()
{
    return Value::dictionary({ { "headerText", panelText(1, kClassName) },
        { "descriptionText", panelText(2, kClassName) }, { "placeImageRight", "0" } });
}

bool AddMoreNeighborPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    // The code below dereferences the outlets, so a failed load has to leave here.
    if (!loadLayout(kClassName))
        return false;
    centreViewOnScreen();
    const bool pad = DeviceInfo::current()->isPad();
    headerText->setFont(Font(ViewManager::kGameFont, pad ? 30 : 36));
    descriptionText->setFont(Font(ViewManager::kGameFont, pad ? 18 : 26));
    // init() passes an empty Value, so the layout's own texts and frames stay. A missing key
    // likewise leaves its label alone.
    if (data.isDictionary()) {
        if (const Value* header = data.find("headerText"))
            headerText->setText(stringValueOf(*header));
        if (const Value* description = data.find("descriptionText"))
            descriptionText->setText(stringValueOf(*description));
        const Value* right = data.find("placeImageRight");
        // The two frames move together: the description ends at 45 + 262 = 307, left of the
        // picture's start at 323.
        if (right && intValueOf(*right) != 0) {
            neighborImage->setFrame(imageRightFrame());
            descriptionText->setFrame(descriptionLeftFrame());
        }
    }
    ViewManager::setCustomFont(*view());
    getMoreButton->setTitle(panelText(3, kClassName));
    return true;
}

void AddMoreNeighborPopUp::getMoreButtonClicked()
{
    // Keeps the popup alive until the method returns, since close() may drop the last other
    // reference to it.
    auto self = shared_from_this();
    if (auto views = viewManager())
        views->showSocialPopup(Value::dictionary({ { "index", kInviteTab }, { "closePopup", true } }));
    sendTutorialNotification();
    close();
}

void AddMoreNeighborPopUp::closeButtonClicked()
{
    auto self = shared_from_this();
    sendTutorialNotification();
    close();
}

void AddMoreNeighborPopUp::sendTutorialNotification()
{
    // Both buttons call this unconditionally; this check keeps the step from being posted outside
    // the tutorial.
    auto main = IMainViewController::shared();
    if (!main || !main->isTutorialMode())
        return;
    NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
        Value::dictionary({ { names::kTutorialStepKey, kTutorialStep }, { names::kStepModeKey, kTutorialStepMode } }));
}

} // namespace tessaly
