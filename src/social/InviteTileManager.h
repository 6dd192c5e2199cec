#pragma once

#include "foundation/Value.h"

#include <memory>
#include <vector>

namespace tessaly {

// The rotating invite tile's manager, before the tile itself is built: it keeps the tile's type and
// records what the social screens ask of it (type changes and tile refreshes), and has no tile
// to show yet, so getUpdatedTileData answers none.
class InviteTileManager {
public:
    static constexpr int kLoginTile = 0;

    static std::shared_ptr<InviteTileManager> sharedInstance();
    // Tests: the next sharedInstance() makes a fresh manager.
    static void resetForTesting();

    void setCurrentTileType(int type);
    int currentTileType() const { return m_currentTileType; }
    // The data of the tile for its current type; none while there is no tile.
    Value getUpdatedTileData() const { return Value(); }
    // The live tile redraws itself from the data.
    void updateTile(const Value& data);
    void updateLiveTileUIForced(bool forced);

    // What was asked, in order: {"call": "setCurrentTileType" | "updateTile" | "updateLiveTileUIForced",
    // "value": the argument}.
    const std::vector<Value>& calls() const { return m_calls; }

private:
    int m_currentTileType = kLoginTile;
    std::vector<Value> m_calls;
};

} // namespace tessaly
