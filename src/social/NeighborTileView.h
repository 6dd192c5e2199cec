#pragma once

#include "foundation/Value.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class ImageView;
class Label;
class NeighborVO;

// One neighbour of the picker: who, and whether the player picked them or they were already
// asked (a used tile ignores taps and no longer counts as picked).
class NeighborTileData : public Record {
public:
    static constexpr const char* kClassName = "NeighborTileData";

    std::shared_ptr<NeighborVO> neighbor;
    std::string userId;
    std::string name;
    int avatar = 0;
    bool selected = false;
    bool used = false;
};

// A tile of the neighbour picker; a tap toggles its neighbour and posts "NeighborTileSelected"
// {"object": the record}.
class NeighborTileView : public BaseGridTileView, public LayoutOwner {
public:
    static constexpr const char* kClassName = "NeighborTileView";
    static constexpr const char* kSelectedNotification = "NeighborTileSelected";

    NeighborTileView();

    void laoadTileData() override;
    void tileSelected();
    std::shared_ptr<NeighborTileData> record() const;

    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<ImageView> avatarImage, backgroundImage, checkMark, usedImage;
    std::shared_ptr<Button> tapButton;
};

} // namespace tessaly
