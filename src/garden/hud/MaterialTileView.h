#pragma once

#include "shell/basegrid/BaseGridTileView.h"
#include "ui/LayoutOwner.h"

#include <memory>

namespace tessaly {

class Button;
class ImageView;
class Label;
class MaterialTileData;

// A tile of the request popup's material grid; a tap picks its material and posts
// "MaterialGiftSelectionChanged" {"object": the record}.
class MaterialTileView : public BaseGridTileView, public LayoutOwner {
public:
    static constexpr const char* kClassName = "MaterialTileView";
    static constexpr const char* kLayoutName = "MaterialTile";
    static constexpr const char* kSelectionChanged = "MaterialGiftSelectionChanged";
    static constexpr const char* kThumbFormat = "Buildings/{}/thumb.png";
    static constexpr const char* kTapSound = "ButtonClickYes";

    MaterialTileView();

    void laoadTileData() override;
    void tileSelected();
    std::shared_ptr<MaterialTileData> record() const;

    std::shared_ptr<Label> titleText, descText;
    std::shared_ptr<ImageView> thumbnailImage, checkMark, backgroundImage, lockedImage;
    std::shared_ptr<Button> tapButton;
    bool selected = false;
};

} // namespace tessaly
