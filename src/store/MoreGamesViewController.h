/*
 * Declares a panel that acts as its own table's data source and delegate and as the listener for
 * its offers request. The request's answer fills adDataArray, and the table's three callbacks read
 * from it. The screen values must be settled before the table is placed, either by setScreen or by
 * init().
 */
#pragma once

#include "server/actionInterface/ActionManagerDelegate.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"
#include "ui/TableView.h"

#include <memory>
#include <vector>

namespace tessaly {

class Button;
class MoreGameTileView;

// The "more games" panel: the cross-promotion offers as a horizontal strip of tiles, fetched anew
// each time the panel opens and centred on the screen.
class MoreGamesViewController : public BasePanel,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public ActionManagerDelegate {
public:
    static constexpr const char* kClassName = names::kMoreGamesViewController;
    static constexpr const char* kLayoutName = "MoreGamesView";
    static constexpr const char* kWallpaper = "bg_wallpaper.png";
    static constexpr const char* kCellIdentifier = "ads";
    // Tells the offers request's answer from others in executionCompletedWithActionId.
    static constexpr int kOffersActionId = 1000;
    static constexpr int kHolderTag = 1992;
    static constexpr double kStripX = 0;
    static constexpr double kStripY = 20;
    // Replaces kStripY on a phone once there are tiles to centre; a pad then uses 0.
    static constexpr double kPhoneStripY = -70;
    static constexpr double kCurlSeconds = 1.0;

    MoreGamesViewController();
    ~MoreGamesViewController() override;

    bool init() override;
    // The dictionary is ignored; both ways of opening run the same init().
    bool initWithDict(const Value&) override { return init(); }
    void initFeaturedTiles();
    void closeMoreGames();
    void featureAdTapped();
    void adButtonTapped();

    void executionCompletedWithActionId(int actionId, const Value& object) override;

    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;

    // The screen width and device the strip is placed for (the game's, unless given).
    void setScreen(double width, bool pad)
    {
        // Call this before init(), which reads the values while it places the panel.
        m_screenWidth = width;
        m_pad = pad;
        m_screenGiven = true;
    }

    std::shared_ptr<View> wallpaper;
    std::shared_ptr<Button> featuredAdView;
    std::shared_ptr<TableView> adTableView;
    // Row i of the table is tile i. The cells borrow the tiles' views, so a change here needs a
    // reload of the table.
    std::vector<std::shared_ptr<MoreGameTileView>> adDataArray;

private:
    double m_screenWidth = 0;
    bool m_pad = false;
    // A separate flag, so that a given width of 0 is not taken for a missing one.
    bool m_screenGiven = false;
};

} // namespace tessaly
