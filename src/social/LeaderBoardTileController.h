#pragma once

#include "audio/SoundNames.h"
#include "shell/SharedNames.h"
#include "ui/LayoutOwner.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class BaseUserVO;
class Button;
class ImageView;
class Label;
class SocialUser;
class View;
class ViewManager;

// One leaderboard row: the medal (first three rows) or the rank, the owner's avatar, name, level
// and likes, and the visit button, or the player's own mark on the player's row. The board sets
// `data` and `kind` and calls updateData with the row's index.
class LeaderBoardTileController : public TableViewCell, public LayoutOwner {
public:
    static constexpr const char* kLayoutName = "LeaderBoardTile";
    static constexpr const char* kReuseIdentifier = "leaderTile";
    static constexpr const char* kTexts = "LeaderBoardTile";
    static constexpr const char* kGoldMedal = "ldbd_medal_gold.png";
    static constexpr const char* kSilverMedal = "ldbd_medal_silver.png";
    static constexpr const char* kBronzeMedal = "ldbd_medal_bronze.png";
    static constexpr int kVisitSource = 16;
    enum Kind { kNeighbours = 1, kGlobal = 2 };

    // A row made from its layout, drawing on the board's view manager (the player, the rules and
    // the visit's sound and popup are that game's); none when the layout cannot be loaded.
    static std::shared_ptr<LeaderBoardTileController> initWithStyle(
        Style style, const std::string& reuseIdentifier, std::weak_ptr<ViewManager> views);
    // The boards' rows: a reused (or new) tile dressed with the row's entry of `rows` (none past
    // the end) for a board of `kind`; a plain cell when the layout cannot be loaded.
    static std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& path,
        const std::vector<std::shared_ptr<BaseUserVO>>& rows, Kind kind, std::weak_ptr<ViewManager> views);
    // The height of a board's row on this device.
    static double rowHeight();
    ~LeaderBoardTileController() override;

    void updateData(int row);
    void visitButtonTouched();
    // The medal picture on show, empty without one.
    const std::string& medalName() const { return m_medal; }

    std::shared_ptr<View> view, thumbNailView;
    std::shared_ptr<Label> nameText, levelText, likeText, rankText, itsYou, visitLabel;
    std::shared_ptr<ImageView> badgeView;
    std::shared_ptr<Button> visitButton;
    std::shared_ptr<BaseUserVO> data;
    int kind = 0;
    std::shared_ptr<SocialUser> socialUser;

private:
    LeaderBoardTileController(Style style, const std::string& reuseIdentifier, std::weak_ptr<ViewManager> views);
    bool load();

    std::string m_medal;
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
