#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class FriendLeaderBoardViewController;
class GlobalLeaderBoardViewController;
class View;
class ViewManager;

// The leaderboard tab of the social popup: the neighbours' board beside the global board. The
// first opening on an installation explains the boards in a message box.
class LeaderBoardViewController : public ViewController {
public:
    static constexpr const char* kLayoutName = "LeaderBoardView";
    static constexpr const char* kTexts = "LeaderBoardView";
    static constexpr const char* kFirstLoginDefault = "FIRST_LOGIN";
    static constexpr double kTop = 100;
    static constexpr double kHeight = 570;

    // The boards and the first-visit message draw on the view manager of the popup that opens the tab.
    explicit LeaderBoardViewController(std::weak_ptr<ViewManager> views);
    ~LeaderBoardViewController() override;
    void viewDidLoad() override;

    std::shared_ptr<View> friendLeaderBoardView, globalLeaderBoardView;
    std::shared_ptr<FriendLeaderBoardViewController> friendLeaderBoard;
    std::shared_ptr<GlobalLeaderBoardViewController> globalLeaderBoard;

private:
    void showFirstVisitMessage();

    std::weak_ptr<ViewManager> m_views;
};

} // namespace tessaly
