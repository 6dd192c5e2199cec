#pragma once

#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <memory>
#include <vector>

namespace tessaly {

class BaseUserVO;
class Button;
class View;
class ViewManager;

// The global leaderboard: the bootstrap's most liked gardens, or its recommended gardens, as the
// server ranked them; two buttons switch the lists. A list the bootstrap did not carry leaves the
// rows shown before.
class GlobalLeaderBoardViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    static constexpr const char* kLayoutName = "GlobalLeaderBoardView";
    static constexpr const char* kTexts = "GlobalLeaderBoardView";
    static constexpr const char* kButtonPicture = "_btn_red_sml_2x.png";
    static constexpr int kRecommended = 0;
    static constexpr int kGlobal = 1;

    // The lists and the player are read from the game of the view manager the board draws on.
    explicit GlobalLeaderBoardViewController(std::weak_ptr<ViewManager> views);
    ~GlobalLeaderBoardViewController() override;
    void viewDidLoad() override;

    void loadTileData(int list);
    void recommand_click();
    void global_click();

    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;

    std::shared_ptr<TableView> tableView;
    std::shared_ptr<View> btnView1, btnView2;
    std::shared_ptr<Button> leader_recommand, leader_global;
    std::vector<std::shared_ptr<BaseUserVO>> tileData;

private:
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
