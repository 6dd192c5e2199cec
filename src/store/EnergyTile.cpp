#include "store/EnergyTile.h"

#include "foundation/ConsoleLog.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutLoader.h"

namespace tessaly {

EnergyTile::EnergyTile()
{
    outlet("view", view);
    outlet("buyButton", buyButton);
    outlet("buyButtonLabel", buyButtonLabel);
    outlet("amountLabel", amountLabel);
    outlet("currencyImageView", currencyImageView);
}

std::shared_ptr<EnergyTile> EnergyTile::initWithNibName()
{
    auto tile = std::make_shared<EnergyTile>();
    auto loaded = LayoutLoader::load(kLayoutName, *tile);
    if (!loaded || !tile->view) {
        ConsoleLog::error(loaded ? std::string("the layout EnergyTile has no view") : loaded.error());
        return nullptr;
    }
    return tile;
}

} // namespace tessaly
