#pragma once

#include "foundation/Value.h"
#include "shell/basegrid/BaseGridTileView.h"
#include "ui/LayoutOwner.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class GiftVO;
class ImageView;
class Label;

// One gift of the gift grid: the gift, whether it is chosen and whether it is still locked.
class GiftTileData : public Record {
public:
    static constexpr const char* kClassName = "GiftTileData";

    GiftTileData() = default;
    static std::shared_ptr<GiftTileData> initWithLockedGift(std::shared_ptr<GiftVO> gift);
    static std::shared_ptr<GiftTileData> initWithUnLockedGift(std::shared_ptr<GiftVO> gift);

    std::shared_ptr<GiftVO> gift;
    bool selected = false;
    bool isLocked = false;
};

// A tile of the gift grid. A locked gift shows its padlock and the level that unlocks it and
// ignores taps; a tap on another posts "GiftTileSelected" {"object": the record}.
class GiftTileView : public BaseGridTileView, public LayoutOwner {
public:
    static constexpr const char* kClassName = "GiftTileView";
    static constexpr const char* kLayoutName = "GiftTile";
    static constexpr const char* kSelectedNotification = "GiftTileSelected";
    static constexpr const char* kTapSound = "ButtonClickYes";
    static constexpr const char* kMysteryTitle = "Mystery Gift";
    static constexpr const char* kEnergyPrefix = "Energy +";

    GiftTileView();

    void laoadTileData() override;
    void tileSelected();
    std::shared_ptr<GiftTileData> record() const;
    // Whether the gift's picture has arrived.
    bool pictureShown() const;

    std::shared_ptr<Label> titleText, descText;
    std::shared_ptr<ImageView> thumbnailImage, checkMark, backgroundImage, lockedImage;
    std::shared_ptr<Button> tapButton;
    bool selected = false;

private:
    std::string m_shownUrl;
};

} // namespace tessaly
