/*
 * Fills a currency-shortage box from one number, the currency type, which picks the picture and
 * texts and is later handed to the store. The constructor ties the layout's outlets and actions to
 * the members, so that initWith can load the layout and then write through those pointers. Either
 * button closes the box; the get-more one asks for the store first.
 */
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
    // Type 1 gives the gold bars with texts 1, 2 and 3; type 4, or any other number, gives the
    // coins with header 5, description 6 and button text 4.
    if (type == kGoldType)
        return { kGoldImage, 1, 2, 3 };
    return { kSilverImage, 5, 6, 4 };
}

bool NotEnoughGoldSilverPopUp::initWith(const Args& args)
{
    TRACE_SCOPE(kTraceInfo, "type={}", args.type);
    BasePanel::init();
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFont(*view());
    centreViewOnScreen();
    const bool pad = ProgramSettings::isPadDevice();
    headerText->setFont(Font(ViewManager::kGameFont, pad ? 30 : 40));
    descriptionText->setFont(Font(ViewManager::kGameFont, pad ? 18 : 28));
    m_type = args.type;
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
    // Holds the popup through close(), in case that drops the last other reference while this
    // method is still running.
    auto self = shared_from_this();
    // Without a view manager the store isn't opened, but the popup still closes.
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
