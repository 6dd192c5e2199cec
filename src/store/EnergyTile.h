#pragma once

#include "ui/LayoutOwner.h"

#include <memory>

namespace tessaly {

class Button;
class ImageView;
class Label;
class View;

// The energy-can offer as the building drawer shows it at the head of the inventory: a card with
// the number of cans the player holds and a use button. The drawer writes its caption and count.
class EnergyTile : public LayoutOwner {
public:
    static constexpr const char* kLayoutName = "EnergyTile";

    EnergyTile();
    // A tile over its layout; none (traced) when the layout cannot be loaded.
    static std::shared_ptr<EnergyTile> initWithNibName();

    std::shared_ptr<View> view;
    std::shared_ptr<Button> buyButton;
    std::shared_ptr<Label> buyButtonLabel, amountLabel;
    std::shared_ptr<ImageView> currencyImageView;
};

} // namespace tessaly
