/*
 * Fills a small confirmation panel from a dictionary and closes it on the OK button. The
 * constructor binds the outlets and the button's action, which must happen before initWithDict
 * loads the layout that uses them.
 */
#include "social/GiftSentPopup.h"

#include "foundation/StringUtils.h"
#include "server/texts/UITextManager.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace tessaly {

GiftSentPopup::GiftSentPopup()
{
    outlet("titleLabel", titleLabel);
    outlet("descLabel", descLabel);
    outlet("okButton", okButton);
    action("okPressed:", [this](Control&) {
        // Keeps the panel alive to the end of the handler, even if close drops its last other
        // owner.
        auto self = shared_from_this();
        close();
    });
}

bool GiftSentPopup::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kClassName))
        return false;
    ViewManager::setCustomFontAndShadow(*view());
    const Value* title = data.find("title");
    const Value* desc = data.find("desc");
    titleLabel->setText(title ? stringValueOf(*title) : std::string());
    descLabel->setText(desc ? stringValueOf(*desc) : std::string());
    okButton->setTitle(UITextManager::getUITextByKey(kOkText, kClassName).value_or(kOkText));
    centreViewOnScreen();
    return true;
}

} // namespace tessaly
