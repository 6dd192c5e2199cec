#pragma once

namespace tessaly {

class ScriptPlayer;

// The store's member of "state" (the panel's tab, rows, overlays, the pending receipts by masked
// transaction, the player's gold, silver and cans, the energy offers' tiles) and its steps:
//   store next purchased|failed|cancelled|deferred   the local store's next payment outcome
//   store buy N | store exchange K | store energy N   press a gold row, an exchange, an energy pack
class StoreSteps {
public:
    static constexpr const char* kStateName = "store";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
