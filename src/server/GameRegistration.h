#pragma once

namespace tessaly {

class RecordRegistry;

// The records of the player, shop, bootstrap and stories replies (UserVO, ScoreVO, ShopVO,
// BootstrapVO, StoriesVO), each under its class name.
void registerGameRecords(RecordRegistry& registry);

} // namespace tessaly
