#pragma once

#include "shell/basegrid/SelectableTileView.h"

#include <memory>
#include <string>

namespace tessaly {

class GiftVO;
class ImageView;

// One gift of the gift grid: the gift, whether it is chosen and whether it is still locked.
class GiftTileData : public SelectableTileData {
public:
    static constexpr const char* kClassName = "GiftTileData";

    GiftTileData() = default;
    static std::shared_ptr<GiftTileData> initWithLockedGift(std::shared_ptr<GiftVO> gift);
    static std::shared_ptr<GiftTileData> initWithUnLockedGift(std::shared_ptr<GiftVO> gift);

    std::shared_ptr<GiftVO> gift;
};

// A tile of the gift grid. A locked gift shows its padlock and the level that unlocks it and
// ignores taps; a tap on another posts "GiftTileSelected" {"object": the record}.
class GiftTileView : public SelectableTileView {
public:
    static constexpr const char* kClassName = "GiftTileView";
    static constexpr const char* kLayoutName = "GiftTile";
    static constexpr const char* kSelectedNotification = "GiftTileSelected";
    static constexpr const char* kMysteryTitle = "Mystery Gift";
    static constexpr const char* kEnergyPrefix = "Energy +";

    // The text group of the gifts' titles, by gift key: what the tile and the inbox show in the
    // edition's words in place of the title the server sends.
    static constexpr const char* kGiftTitles = "GiftTitles";

    GiftTileView();

    // The title of the gift `key` in the edition's words, else `served`.
    static std::string editionTitle(const std::string& key, const std::string& served);

    void laoadTileData() override;
    std::shared_ptr<GiftTileData> record() const;
    // Whether the gift's picture has arrived.
    bool pictureShown() const;

    std::shared_ptr<ImageView> thumbnailImage;

private:
    std::string m_shownUrl;
};

} // namespace tessaly
