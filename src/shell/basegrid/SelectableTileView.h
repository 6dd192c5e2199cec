#pragma once

#include "audio/SoundNames.h"
#include "foundation/Value.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "ui/LayoutOwner.h"

#include <memory>

namespace tessaly {

class Button;
class ImageView;
class Label;

// The record of a selectable tile: whether it is chosen, and whether it is locked (it then
// ignores taps). Kept in the record, so the choice survives the grid's reuse of its tiles.
class SelectableTileData : public Record {
public:
    bool selected = false;
    bool isLocked = false;
};

// A grid tile the player picks with a tap: title, second line, check mark, a background that is
// highlighted while chosen and a padlock. Subclasses declare their thumbnail outlet, then load
// their layout through loadTileLayout. A tap plays the tap sound and, unless the record is locked,
// toggles the choice, keeps it in the record and posts the tile's notification
// {"object": the record}; a tile with other rules overrides tileSelected.
class SelectableTileView : public BaseGridTileView, public LayoutOwner {
public:
    virtual void tileSelected();

    std::shared_ptr<Label> titleText, descText;
    std::shared_ptr<ImageView> checkMark, backgroundImage, lockedImage;
    std::shared_ptr<Button> tapButton;
    bool selected = false;

protected:
    // `selectedNotification`: what a tap on an unlocked record posts (none: nothing is posted).
    explicit SelectableTileView(const char* selectedNotification = nullptr);

    // Loads the layout into the tile's view with the game's font (and its shadow when asked),
    // check mark and padlock hidden; false, with no view, when the layout cannot be loaded.
    bool loadTileLayout(const char* layoutName, bool fontShadow = false);
    // Shows the choice: check mark and highlighted background.
    void showSelected(bool chosen);

private:
    const char* m_selectedNotification;
};

} // namespace tessaly
