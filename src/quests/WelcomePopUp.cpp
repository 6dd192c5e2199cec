/*
 * Greets the player and, on the button's tap, posts the notification that carries the tutorial
 * step and mode, then closes. The constructor binds the outlets and the tap before initWithDict()
 * loads the layout and uses them. Null data brings in the tutorial's texts, and pads get their own
 * font sizes.
 */
#include "quests/WelcomePopUp.h"

#include "foundation/NotificationCenter.h"
#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <fmt/format.h>

namespace tessaly {

namespace {

// Looks a text up under the popup's prefix, so "title" becomes "TutorialStep_1_Welcome.title".
// When no text is found, the full key is shown in its place.
std::string welcomeText(const char* key)
{
    const std::string path = std::string(WelcomePopUp::kTextPrefix) + key;
    return UITextManager::getTutorialTextByKey(path).value_or(path);
}

} // namespace

WelcomePopUp::WelcomePopUp()
{
    setPanelName(kClassName);
    outlet("getStartedButton", getStartedButton);
    outlet("headerText", headerText);
    outlet("descriptionText1", descriptionText1);
    outlet("descriptionText2", descriptionText2);
    outlet("descriptionText3", descriptionText3);
    outlet("buttonTitle", buttonTitle);
    action("getStartedButtonClicked:", [this](Control&) { getStartedButtonClicked(); });
}

bool WelcomePopUp::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    // Leaves before any label is touched, since the lines below use the outlets without a null
    // check.
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    const bool pad = ProgramSettings::isPadDevice();
    if (pad) {
        headerText->setFont(Font(ViewManager::kGameFont, kPadHeaderSize));
        for (const auto& description : { descriptionText1, descriptionText2, descriptionText3 })
            description->setFont(Font(ViewManager::kGameFont, kPadDescriptionSize));
    }
    // The tutorial opens the greeting without data; anyone else keeps the layout's texts.
    if (data.isNullish()) {
        headerText->setText(welcomeText("title"));
        descriptionText1->setText(welcomeText("desc1"));
        descriptionText2->setText(welcomeText("desc2"));
        descriptionText3->setText(welcomeText("desc3"));
        const std::string caption = welcomeText("buttonCaption");
        // On a pad the caption is the button's own title; elsewhere it goes into the separate
        // buttonTitle label.
        if (pad)
            getStartedButton->setTitle(caption);
        else
            buttonTitle->setText(caption);
    }
    ViewManager::setCustomFontAndShadow(*view());
    return true;
}

void WelcomePopUp::getStartedButtonClicked()
{
    // Holds the popup through both the post and close(), either of which may release it. The
    // values sent are the strings "0" for the step and "1" for the mode.
    auto keep = shared_from_this();
    // The step and mode go as texts, as the tutorial has always read them from this popup.
    NotificationCenter::defaultCenter().post(names::kTutorialStepNotification, nullptr,
        Value::dictionary({ { names::kTutorialStepKey, fmt::format("{}", kTutorialStep) },
            { names::kStepModeKey, fmt::format("{}", kStepMode) } }));
    close();
}

} // namespace tessaly
