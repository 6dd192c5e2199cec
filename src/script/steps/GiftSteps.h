#pragma once

namespace tessaly {

class ScriptPlayer;

// The social popup's gift tab:
//   "gifts pick ID"        taps the tile of the gift with that id
//   "gifts neighbour UID"  taps the picker's tile of that neighbour
//   "gifts send"           presses send and waits for the answer
// The member "gifts" of "state": the catalogue (ids of the unlocked and locked gifts), and with
// the tab open its tiles (id, locked, selected), the chosen gift, the picker's tiles (uid,
// selected, used), the send button and the busy overlay; and the day's stamps.
class GiftSteps {
public:
    static constexpr const char* kStateName = "gifts";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
