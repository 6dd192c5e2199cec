#pragma once

#include "ContentBuilder.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

namespace tessaly::content {

// Building upgrades in the demo: the pavilion's and the pagoda's requirement rows for stages 2
// to 4 (their own footprint and "all" rows; bricks bought with silver, timber and glazed tiles
// asked of neighbours, one time-crystal row), the stages' rewards, the demo player's material
// holdings, the materials' thumbnails, the two buildings' "_upgraded" thumbnails and the
// pictures of the requirement tile, of the material request grids, of the upgrade marker and of
// the wall posts after an upgrade (one per stage and the generic one).
class DemoUpgrades {
public:
    static constexpr int kTimeCrystalDid = 1604;
    static constexpr const char* kTileBack = "upgrade_tile_back.png";
    static constexpr const char* kFill = "upgrade_fill.png";
    static constexpr const char* kMarker = "upgrade_marker.png";
    static constexpr const char* kGenericViralPost = "newsfeeds/generic_viralpost.png";

    static Value requirementRows();
    static Value upgradeResults();
    // The bootstrap's "nonplaceables_inventory": some bricks, no timber, three time crystals.
    static Value materialHoldings();
    static Status addTo(ContentBuilder& builder);
};

} // namespace tessaly::content
