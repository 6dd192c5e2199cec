/*
 * Shows a fixed neighbour-shortage message: initWithDict loads the layout into the outlets the
 * constructor named and writes texts 1, 2 and 3 into header, description and button. The data only
 * goes to the base class, so it doesn't alter the wording set here. Of the two buttons, only the
 * close button takes the popup away.
 */
#include "shell/popups/NotEnoughNeighborPopUp.h"

#include "server/Logger/TraceLog.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

NotEnoughNeighborPopUp::NotEnoughNeighborPopUp()
{
    outlet("getMoreButton", getMoreButton);
    outlet("closeButton", closeButton);
    outlet("headerText", headerText);
    outlet("descriptionText", descriptionText);
    action("getMoreButtonClicked:", [this](Control&) { getMoreButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool NotEnoughNeighborPopUp::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFont(*view());
    centreViewOnScreen();
    headerText->setFont(Font(ViewManager::kGameFont, 30));
    descriptionText->setFont(Font(ViewManager::kGameFont, 14));
    headerText->setText(panelText(1, kClassName));
    descriptionText->setText(panelText(2, kClassName));
    getMoreButton->setTitle(panelText(3, kClassName));
    ViewManager::setCustomFontAndShadow(*view());
    return true;
}

void NotEnoughNeighborPopUp::getMoreButtonClicked()
{
    TRACE_LINE(kTraceInfo, "Sell Button Clicked");
}

void NotEnoughNeighborPopUp::closeButtonClicked()
{
    // Keeps the object alive until the method returns, even if close() releases its owner's
    // reference.
    auto self = shared_from_this();
    close();
    TRACE_LINE(kTraceInfo, "close Button Clicked.");
}

} // namespace tessaly
