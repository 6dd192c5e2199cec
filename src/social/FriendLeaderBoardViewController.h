#pragma once

#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class BaseUserVO;
class Button;
class Label;
class ViewManager;

// The neighbours' leaderboard: the player's neighbours and the player, by the likes their gardens
// received, most first; equal likes keep the neighbour list's order with the player last. The
// search field only rebuilds the rows when emptied: the rows are never filtered.
class FriendLeaderBoardViewController : public ViewController,
                                        public TableViewDataSource,
                                        public TableViewDelegate,
                                        public TextFieldDelegate {
public:
    static constexpr const char* kLayoutName = "FriendLeaderBoardView";
    static constexpr const char* kTexts = "FriendLeaderBoardView";
    static constexpr int kInviteTab = 4;

    // The player and the invite tab are reached through the view manager the board draws on.
    explicit FriendLeaderBoardViewController(std::weak_ptr<ViewManager> views);
    ~FriendLeaderBoardViewController() override;
    void viewDidLoad() override;

    void loadTileData();
    void inviteButtonPresses();
    void applySearch(TextField& field);

    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool textFieldShouldReturn(TextField& field) override;
    void textFieldDidEndEditing(TextField& field) override;

    std::shared_ptr<Label> m_yourneibor, textNoFriends;
    std::shared_ptr<Button> inviteFriendButton;
    std::shared_ptr<TextField> searchField;
    std::shared_ptr<TableView> tableView;
    std::vector<std::shared_ptr<BaseUserVO>> tilesData;

private:
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
