/*
 * Gives a grid tile its layout, its look when chosen and its response to a tap. A subclass loads
 * the layout first, which fills the outlets; a tap then flips the background's highlight, copies
 * the result to the record and announces it. Outlets a layout lacks are skipped, but without a
 * background image a tap cannot change the choice.
 */
#include "shell/basegrid/SelectableTileView.h"

#include "foundation/NotificationCenter.h"
#include "shell/LayoutRoot.h"
#include "shell/ViewManager.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace tessaly {

SelectableTileView::SelectableTileView(const char* selectedNotification)
    : m_selectedNotification(selectedNotification)
{
    outlet("titleText", titleText);
    outlet("descText", descText);
    outlet("checkMark", checkMark);
    outlet("backgroundImage", backgroundImage);
    outlet("lockedImage", lockedImage);
    outlet("tapButton", tapButton);
    action("tileSelected:", [this](Control&) { tileSelected(); });
}

bool SelectableTileView::loadTileLayout(const char* layoutName, bool fontShadow)
{
    auto loadedRoot = loadLayoutRoot(layoutName, *this);
    if (!loadedRoot)
        return false;
    // The view has to be set before the font calls, which work on view().
    setView(loadedRoot);
    if (fontShadow)
        ViewManager::setCustomFontAndShadow(*view());
    else
        ViewManager::setCustomFont(*view());
    if (checkMark)
        checkMark->setHidden(true);
    if (lockedImage)
        lockedImage->setHidden(true);
    return true;
}

void SelectableTileView::showSelected(bool chosen)
{
    selected = chosen;
    if (checkMark)
        checkMark->setHidden(!chosen);
    if (backgroundImage)
        backgroundImage->setHighlighted(chosen);
}

void SelectableTileView::tileSelected()
{
    // Its grid makes the tile by class name, with nothing of the game to hand it.
    auto views = ViewManager::sharedInstance();
    if (views && views->hooks().playSound)
        views->hooks().playSound(sounds::kButtonClickYes);
    auto tile = data().recordAs<SelectableTileData>();
    if (!tile || tile->isLocked || !backgroundImage)
        return;
    // The new choice is the opposite of the highlight on screen, so a tile given another record
    // must be brought in step through showSelected before it is tapped.
    showSelected(!backgroundImage->isHighlighted());
    // Stored before the post, so observers that read the record find the new choice.
    tile->selected = selected;
    if (m_selectedNotification)
        NotificationCenter::defaultCenter().post(
            m_selectedNotification, nullptr, Value::dictionary({ { "object", data() } }));
}

} // namespace tessaly
