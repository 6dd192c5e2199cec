/*
 * Shows a notice with two fixed texts. The constructor binds the outlets and the close action by
 * name; initWithDict then loads the layout and fills the labels, while its data goes no further
 * than the base class.
 */
#include "store/TimeCrystalExpiredPopup.h"

#include "server/Logger/TraceLog.h"
#include "shell/ViewManager.h"
#include "store/OfferSupport.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

namespace {

using S = OfferSupport;

} // namespace

TimeCrystalExpiredPopup::TimeCrystalExpiredPopup()
    : BasePanel(kLayoutName)
{
    setPanelName(kLayoutName);
    outlet("lblHeaderText", lblHeaderText);
    outlet("lblDescription1Text", lblDescription1Text);
    outlet("imgViewBanner", imgViewBanner);
    action("closeButtonPressed:", [this](Control&) { closeButtonPressed(); });
}

bool TimeCrystalExpiredPopup::initWithDict(const Value& data)
{
    TRACE_SCOPE(kTraceInfo, "");
    BasePanel::initWithDict(data);
    // Has to succeed before the steps below, which write to the outlets and dereference view().
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    S::setText(lblHeaderText, S::uiText("title", kTexts));
    S::setText(lblDescription1Text, S::uiText("description", kTexts));
    ViewManager::setCustomFont(*view());
    return true;
}

void TimeCrystalExpiredPopup::closeButtonPressed()
{
    TRACE_SCOPE(kTraceInfo, "");
    close();
}

} // namespace tessaly
