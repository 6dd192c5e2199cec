#pragma once

#include "audio/SoundNames.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class Button;
class ImageView;
class Label;
class ScrollView;
class SocialCellView;
class TableView;
class View;
class ViewManager;

// The messages tab of the social popup: the requests inbox as four panels, each a table with a
// title and an empty state (neighbour requests, challenges, material requests, gifts). The rows
// are SocialCellView rows reading the friend model's inbox lists; an answer's reply reloads the
// table it concerns.
class MessageViewController : public ViewController, public TableViewDataSource {
public:
    static constexpr const char* kLayoutName = "MessageView";
    static constexpr const char* kTextPanel = "MessageView";
    static constexpr const char* kUpgradesOffFrame = "frame2.png";
    static constexpr double kTop = 65;

    // One panel: its table, list and texts.
    enum Panel { kRequests, kChallenges, kMaterials, kGifts };

    // The rows, the rules and the tabs it reopens are the game of the social popup's view manager.
    explicit MessageViewController(std::weak_ptr<ViewManager> views);
    ~MessageViewController() override;

    void viewDidLoad() override;
    void viewDidUnload() override;

    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;

    void refreshTables() { refreshTables(0); }
    // Reloads the table that the answer of that action id concerns; any other id reloads all four.
    void refreshTables(int actionId);
    void inviteButtonPressed();
    void giftButtonPressed();

    // The list count of a panel (nil lists count as empty).
    static int rowCount(Panel panel);

    std::shared_ptr<TableView> incomingInvitesTable, challengesTable, materialRequestsTable, giftsTable;
    std::shared_ptr<Label> m_incoming, m_challage, m_material, m_gift;
    std::shared_ptr<Label> haveNoInvites, haveNoChallenges, haveNoMaterialRequests, haveNoGifts;
    std::shared_ptr<Button> inviteButton, giftButton;
    std::shared_ptr<View> incomingInvitesView, challengesView, materialView;
    std::shared_ptr<ImageView> incomingInviteFooterLeft, incomingInviteFooterRight;
    std::shared_ptr<ImageView> tableBackGroundLeft, tableBackGroundRightTop, tableBackGroundRightBottom;
    std::shared_ptr<ScrollView> scrollView;

private:
    void setTexts();
    std::optional<Panel> panelOf(const TableView& table) const;

    bool m_loaded = false;
    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
