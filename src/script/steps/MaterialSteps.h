#pragma once

namespace tessaly {

class ScriptPlayer;

// Material requests and the upgrade congratulation (the microblog's steps: MicroblogSteps):
//   "materials ask ROW"        the upgrade popup's ROW-th tile asks friends (the request popup
//                              opens; waits until its grids are there)
//   "materials pick DID"       taps the material's tile; "materials neighbour UID" the neighbour's
//   "materials send"           presses send and waits for the answer; "materials back" closes
//   "level share|preview|close"  the congratulation's buttons
// The member "materials" of "state": the request popup (materials, neighbours, the send button,
// the overlay), the neighbours recorded as asked, the open congratulation and the microblog
// client (logged in, posts taken, posts on their way).
class MaterialSteps {
public:
    static constexpr const char* kStateName = "materials";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
