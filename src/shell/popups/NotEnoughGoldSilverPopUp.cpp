#include "shell/popups/NotEnoughGoldSilverPopUp.h"

#include "server/Logger/TraceLog.h"
#include "server/modelInterface/ProgramSettings.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

NotEnoughGoldSilverPopUp::NotEnoughGoldSilverPopUp()
{
    outlet("getMoreButton", getMoreButton);
    outlet("closeButton", closeButton);
    outlet("headerText", headerText);
    outlet("descriptionText", descriptionText);
    outlet("goldSilverImg", goldSilverImg);
    action("getMoreButtonClicked:", [this](Control&) { getMoreButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

NotEnoughGoldSilverPopUp::Wording NotEnoughGoldSilverPopUp::wordingFor(int type)
{
    if (type == kGoldType)
        return { kGoldImage, 1, 2, 3 };
    return { kSilverImage, 5, 6, 4 };
}

bool NotEnoughGoldSilverPopUp::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFont(*view());
    centreViewOnScreen();
    const bool pad = ProgramSettings::isPadDevice();
    headerText->setFont(Font(ViewManager::kGameFont, pad ? 30 : 40));
    descriptionText->setFont(Font(ViewManager::kGameFont, pad ? 18 : 28));
    if (data.isKeyed()) {
        const Value* type = data.find("type");
        m_type = type && type->isNumber() ? int(type->asInt()) : kGoldType;
        if (const Value* header = data.find("headerText"); header && header->isString())
            headerText->setText(header->asString());
        if (const Value* description = data.find("descriptionText"); description && description->isString())
            descriptionText->setText(description->asString());
    }
    // The currency's own texts always win over the caller's.
    const Wording wording = wordingFor(m_type);
    goldSilverImg->setImage(Image::named(wording.picture));
    getMoreButton->setTitle(panelText(wording.getMore, kClassName));
    headerText->setText(panelText(wording.header, kClassName));
    descriptionText->setText(panelText(wording.description, kClassName));
    ViewManager::setCustomFontAndShadow(*view());
    return true;
}

void NotEnoughGoldSilverPopUp::getMoreButtonClicked()
{
    auto self = shared_from_this();
    if (auto views = viewManager())
        views->showPopup(names::kMonetizationView, nullptr, Value::dictionary({ { "type", m_type } }));
    close();
    TRACE_LINE(kTraceInfo, "getMore Button Clicked");
}

void NotEnoughGoldSilverPopUp::closeButtonClicked()
{
    auto self = shared_from_this();
    playSound(sounds::kClosePopup);
    close();
    TRACE_LINE(kTraceInfo, "close Button Clicked.");
}

} // namespace tessaly
