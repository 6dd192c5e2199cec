#pragma once

#include "shell/basegrid/SelectableTileView.h"

#include <memory>

namespace tessaly {

class ImageView;
class MaterialTileData;

// A tile of the request popup's material grid; a tap picks its material and posts
// "MaterialGiftSelectionChanged" {"object": the record}.
class MaterialTileView : public SelectableTileView {
public:
    static constexpr const char* kClassName = "MaterialTileView";
    static constexpr const char* kLayoutName = "MaterialTile";
    static constexpr const char* kSelectionChanged = "MaterialGiftSelectionChanged";
    static constexpr const char* kThumbFormat = "Buildings/{}/thumb.png";

    MaterialTileView();

    void laoadTileData() override;
    std::shared_ptr<MaterialTileData> record() const;

    std::shared_ptr<ImageView> thumbnailImage;
};

} // namespace tessaly
