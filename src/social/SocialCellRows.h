#pragma once

#include "shell/popups/GenericPopUpDelegate.h"
#include "ui/LayoutOwner.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace tessaly {

class Button;
class CommunityUserVO;
class Label;
class NeighborVO;
class PendingUserVO;
class SocialPopUp;
class View;
class ViewManager;

// The smaller rows of the neighbours list. Each is a table cell holding its controller; the
// controller holds the row's views, its record and its buttons. Visits close the social popup
// first, with the record's user id and garden name taken before.
class SocialRowController : public LayoutOwner, public std::enable_shared_from_this<SocialRowController> {
public:
    // The row draws on the view manager of the list that made it and reads that game.
    explicit SocialRowController(std::weak_ptr<ViewManager> views)
        : m_views(std::move(views))
    {
    }
    ~SocialRowController() override = default;
    // The layout is loaded and its outlets set: the row's fixed texts go in.
    virtual void didLoad() = 0;
    std::shared_ptr<View> cell;

protected:
    // Closes the social popup and visits the person's garden.
    void visitGarden(const std::string& uid, const std::string& gardenName, int source);
    // The social popup, when it is open on the row's view manager.
    std::shared_ptr<SocialPopUp> socialPopUp() const;

    std::weak_ptr<ViewManager> m_views;
};

// A table cell whose only field is its controller.
class SocialControllerCell : public TableViewCell {
public:
    explicit SocialControllerCell(std::string reuseIdentifier)
        : TableViewCell(Style::Default, std::move(reuseIdentifier))
    {
    }
    // Loads the layout with the controller as owner into a new cell; none when it cannot be loaded.
    static std::shared_ptr<SocialControllerCell> make(
        const std::string& layoutName, std::shared_ptr<SocialRowController> controller);
    std::shared_ptr<SocialRowController> controller;
};

// The player's own garden, to visit.
class SocialCellVisitGardenController : public SocialRowController {
public:
    static constexpr const char* kLayoutName = "SocialCellVisitGardenView";
    static constexpr int kVisitSource = -1;
    explicit SocialCellVisitGardenController(std::weak_ptr<ViewManager> views);
    void didLoad() override;
    void setNeighborVO(std::shared_ptr<NeighborVO> neighbour);
    void onVisitButtonPressed();

    std::shared_ptr<View> imageView;
    std::shared_ptr<Label> name, levelName, thisIsYou;
    std::shared_ptr<Button> visitButton;
    std::shared_ptr<NeighborVO> neighborVO;
};

// The last row: opens the invite tab.
class SocialInviteCellController : public SocialRowController {
public:
    static constexpr const char* kLayoutName = "SocialInviteCellView";
    explicit SocialInviteCellController(std::weak_ptr<ViewManager> views);
    void didLoad() override;
    void onInviteButtonPressed();

    std::shared_ptr<Button> inviteButton;
    std::shared_ptr<Label> inviteMoreFriends;
};

// A player of the community: ask them to be a neighbour (after a confirmation naming their play
// ID), or visit them.
class SocialCommunityCellController : public SocialRowController, public GenericPopUpDelegate {
public:
    static constexpr const char* kLayoutName = "SocialCommunityCellView";
    static constexpr const char* kTextPanel = "SocialCommunityCell";
    static constexpr const char* kPlayIdMarker = "[Play Id]";
    static constexpr int kVisitSource = 4;
    explicit SocialCommunityCellController(std::weak_ptr<ViewManager> views);
    void didLoad() override;
    void setCommunityUserVO(std::shared_ptr<CommunityUserVO> user);
    void onRequestButtonPressed();
    void onVisitButtonPressed();
    void onButtonClick(Control* sender, int buttonId, GenericPopUp& popup) override;
    // The confirmation's data: texts of the text store (the English wording when missing), the
    // record's play ID in place of the marker.
    Value confirmationData() const;

    std::shared_ptr<View> imageView;
    std::shared_ptr<Label> gardenName, levelNumber;
    std::shared_ptr<Button> requestButton, visitButton;
    std::shared_ptr<CommunityUserVO> communityUserVO;
};

// A neighbour request received: accept, decline or visit.
class SocialNeighbourRequestCellController : public SocialRowController {
public:
    static constexpr const char* kLayoutName = "SocialNeighbourRequestCellView";
    static constexpr int kVisitSource = -1;
    explicit SocialNeighbourRequestCellController(std::weak_ptr<ViewManager> views);
    void didLoad() override;
    void setPendingUserVO(std::shared_ptr<PendingUserVO> user);
    void onAcceptButtonPressed();
    void onDeclineButtonPressed();
    void onVisitButtonPressed();

    std::shared_ptr<Label> gardenName, neighbourRequest;
    std::shared_ptr<Button> acceptButton, visitButton, declineButton;
    std::shared_ptr<PendingUserVO> pendingUserVO;
};

} // namespace tessaly
