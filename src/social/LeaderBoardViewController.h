#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class Label;

// The leaderboard tab of the social popup: for now its title over an empty board.
class LeaderBoardViewController : public ViewController {
public:
    static constexpr const char* kTextPanel = "SocialPopUp";
    static constexpr double kTop = 65;

    LeaderBoardViewController();
    ~LeaderBoardViewController() override;
    void loadView() override;

    std::shared_ptr<Label> titleLabel;
};

} // namespace tessaly
