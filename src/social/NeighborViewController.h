#pragma once

#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class CommunityUserVO;
class Label;
class NeighborVO;
class PendingUserVO;
class ViewManager;

// The neighbours tab of the social popup: one table listing the player's own garden, the
// neighbours (SocialCellView rows), the neighbour requests received, the community players and,
// last, the way to invite more. The search field narrows the neighbours to those whose names
// contain the text.
class NeighborViewController : public ViewController, public TableViewDataSource, public TextFieldDelegate {
public:
    static constexpr const char* kLayoutName = "NeighborView";
    static constexpr const char* kTextPanel = "NeighborView";
    static constexpr double kTop = 65;

    enum RowKind { kOwnGardenRow, kNeighbourRow, kRequestRow, kCommunityRow, kInviteRow };
    struct Row {
        RowKind kind;
        std::size_t index; // into the list of its kind
    };

    // The rows draw on the social popup's view manager and read its game.
    explicit NeighborViewController(std::weak_ptr<ViewManager> views);
    ~NeighborViewController() override;

    void viewDidLoad() override;
    // Shows the neighbours whose names contain the text; the empty text shows them all.
    void updateSearchArray(const std::string& text);
    const std::vector<Row>& rows() const { return m_rows; }
    const std::vector<std::shared_ptr<NeighborVO>>& shownNeighbours() const { return m_neighbours; }

    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void textFieldDidEndEditing(TextField& field) override;
    bool textFieldShouldReturn(TextField& field) override;

    std::shared_ptr<TableView> neighborTable;
    std::shared_ptr<TextField> searchField;
    std::shared_ptr<Label> searchLabel;

private:
    void rebuildRows();
    std::shared_ptr<NeighborVO> ownGarden() const;

    std::string m_search;
    std::vector<std::shared_ptr<NeighborVO>> m_neighbours;
    std::vector<std::shared_ptr<PendingUserVO>> m_requests;
    std::vector<std::shared_ptr<CommunityUserVO>> m_community;
    std::vector<Row> m_rows;
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
