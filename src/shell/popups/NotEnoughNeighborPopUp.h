#pragma once

#include "shell/BasePanel.h"

#include <memory>

namespace tessaly {

class Button;
class Label;

// A neighbour-shortage message; nothing opens it yet and its get-more button only logs.
class NotEnoughNeighborPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = "NotEnoughNeighborPopUp";

    NotEnoughNeighborPopUp();
    bool initWithDict(const Value& data) override;

    void getMoreButtonClicked();
    void closeButtonClicked();

    std::shared_ptr<Button> getMoreButton, closeButton;
    std::shared_ptr<Label> headerText, descriptionText;
};

} // namespace tessaly
