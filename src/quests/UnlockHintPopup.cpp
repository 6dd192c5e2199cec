/*
 * Tells the player about an unlocked hint tool, with the title, picture and description picked
 * from a table by the "type" number in the data. The constructor ties the layout's names to the
 * fields and both buttons to their handlers; initWithDict() then loads the layout and fills those
 * fields. Either button just closes the popup.
 */
#include "quests/UnlockHintPopup.h"

#include "foundation/StringUtils.h"
#include "server/Logger/TraceLog.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

UnlockHintPopup::UnlockHintPopup()
{
    setPanelName(kClassName);
    outlet("title", title);
    outlet("description", description);
    outlet("hintIcon", hintIcon);
    outlet("m_ok", m_ok);
    action("okayButtonClicked:", [this](Control&) { okayButtonClicked(); });
    action("closeButtonClicked:", [this](Control&) { closeButtonClicked(); });
}

bool UnlockHintPopup::initWithDict(const Value& data)
{
    BasePanel::initWithDict(data);
    if (!loadLayout(kLayoutName))
        return false;
    centreViewOnScreen();
    ViewManager::setCustomFontAndShadow(*view());
    TRACE_LINE(kTraceInfo, "UnlockHintPopup Init");
    if (data.isKeyed()) {
        type = intValueOf(data["type"]);
        // Type 2, for instance, takes title text 3, icon_therm.png and description text 6. A type
        // with no row leaves the layout's own texts and picture.
        for (const HintRow& row : kHints) {
            if (row.type != type)
                continue;
            title->setText(panelText(row.titleKey, kClassName));
            m_picture = row.picture;
            hintIcon->setImage(Image::named(m_picture));
            description->setText(panelText(row.descriptionKey, kClassName));
        }
    }
    m_ok->setTitle(panelText(kOkKey, kClassName));
    return true;
}

void UnlockHintPopup::okayButtonClicked()
{
    // Keeps the popup alive until the handler returns, even if close() drops the last other
    // reference.
    auto keep = shared_from_this();
    close();
}

void UnlockHintPopup::closeButtonClicked()
{
    auto keep = shared_from_this();
    close();
}

} // namespace tessaly
