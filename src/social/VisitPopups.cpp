#include "social/VisitPopups.h"

#include "foundation/StringUtils.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

VisitGardenPopup::VisitGardenPopup()
{
    outlet("descText", descText);
}

bool VisitGardenPopup::initWithDict(const Value& data)
{
    BasePanel::init();
    if (!loadLayout(kClassName))
        return false;
    centreViewOnScreen();
    ViewManager::setCustomFont(*view());
    descText->setText(stringValueOf(data["desc"]));
    return true;
}

RewardVisitNeighbourPopUp::RewardVisitNeighbourPopUp()
{
    outlet("messageText", messageText);
    outlet("titleText", titleText);
    outlet("smallTitleText", smallTitleText);
    outlet("xpText", xpText);
    outlet("coinText", coinText);
    outlet("enegryText", enegryText);
    outlet("buttonClose", buttonClose);
    outlet("buttonCancle", buttonCancle);
    action("closeButtonClicked:", [this](Control&) { close(); });
}

bool RewardVisitNeighbourPopUp::initWithDict(const Value& data)
{
    BasePanel::init();
    if (!loadLayout(kLayoutName))
        return false;
    buttonCancle->setTitle(panelText(3, kLayoutName));
    centreViewOnScreen();
    if (ProgramSettings::isPadDevice()) {
        titleText->setFont(Font { ViewManager::kGameFont, 30 });
        messageText->setFont(Font { ViewManager::kGameFont, 14 });
        smallTitleText->setFont(Font { ViewManager::kGameFont, 14 });
        for (const auto& amount : { xpText, coinText, enegryText })
            amount->setFont(Font { ViewManager::kGameFont, 24 });
    }
    if (data.isKeyed()) {
        const std::pair<const char*, Label*> texts[] = { { "titleText", titleText.get() },
            { "messageText", messageText.get() }, { "smallTitleText", smallTitleText.get() },
            { "xpText", xpText.get() }, { "coinText", coinText.get() }, { "enegryText", enegryText.get() } };
        for (const auto& [key, label] : texts)
            label->setText(stringValueOf(data[key]));
    }
    return true;
}

} // namespace tessaly
