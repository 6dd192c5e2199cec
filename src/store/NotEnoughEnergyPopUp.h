#pragma once

#include "audio/SoundNames.h"
#include "shell/BasePanel.h"
#include "shell/SharedNames.h"

#include <array>
#include <memory>

namespace tessaly {

class EnergyTile;
class Label;
class View;

// The energy offers: four packs of energy priced in gold, from the first four rows of the
// bootstrap's energy costs (a holder without a row stays empty and hidden), and the player's gold.
class NotEnoughEnergyPopUp : public BasePanel {
public:
    static constexpr const char* kClassName = names::kNotEnoughEnergyPopUp;
    static constexpr const char* kLayoutName = kClassName;
    static constexpr std::size_t kTiles = 4;

    NotEnoughEnergyPopUp();
    ~NotEnoughEnergyPopUp() override;

    bool init() override { return initWithDict(Value()); }
    bool initWithDict(const Value& data) override;
    void initializeView();
    void closeButtonPressed();
    void updateGold();

    std::shared_ptr<View> tile1View, tile2View, tile3View, tile4View;
    std::array<std::shared_ptr<EnergyTile>, kTiles> tiles;
    std::shared_ptr<Label> haveGoldText, m_title, m_description, m_buymore;
};

} // namespace tessaly
