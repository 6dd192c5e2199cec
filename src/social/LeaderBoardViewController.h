#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class FriendLeaderBoardViewController;
class GlobalLeaderBoardViewController;
class View;

// The leaderboard tab of the social popup: the neighbours' board beside the global board. The
// first opening on an installation explains the boards in a message box.
class LeaderBoardViewController : public ViewController {
public:
    static constexpr const char* kLayoutName = "LeaderBoardView";
    static constexpr const char* kTexts = "LeaderBoardView";
    static constexpr const char* kFirstLoginDefault = "FIRST_LOGIN";
    static constexpr double kTop = 100;
    static constexpr double kHeight = 570;

    LeaderBoardViewController();
    ~LeaderBoardViewController() override;
    void viewDidLoad() override;

    std::shared_ptr<View> friendLeaderBoardView, globalLeaderBoardView;
    std::shared_ptr<FriendLeaderBoardViewController> friendLeaderBoard;
    std::shared_ptr<GlobalLeaderBoardViewController> globalLeaderBoard;

private:
    void showFirstVisitMessage();
};

} // namespace tessaly
