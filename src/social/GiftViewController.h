#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace tessaly {

class AllNeighborsView;
class Label;

// The gifts tab of the social popup: the neighbour picker in its gift mode, which preselects the
// neighbour named by "SetSpecificUserSelected".
class GiftViewController : public ViewController {
public:
    static constexpr const char* kTextPanel = "GiftView";
    static constexpr double kTop = 65;

    GiftViewController();
    ~GiftViewController() override;
    void loadView() override;

    std::shared_ptr<AllNeighborsView> allNeighborsView;
    std::shared_ptr<Label> titleLabel;
};

} // namespace tessaly
