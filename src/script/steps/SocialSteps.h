#pragma once

namespace tessaly {

class ScriptPlayer;

// Script steps of the social networks. No network stands behind the facade on this platform:
// "social-provider" puts a scriptable stand-in under a provider bit for the rest of the run, which
// answers every call on the next pass with success.
//   social-provider BIT in|out [board NAME]   the network's stand-in, logged in or out, with a wall
//   social popup NAME                         opens a popup by its class name
//   social type TEXT                          types into the text field being edited
//   social tile N                             taps the person's tile that shows item N of its grid
//   social neighbours expansion|tutorial      opens the add-neighbours popup as the drawer's
//                                             expansion lock or the tutorial opens it
//   state social                              each stand-in: logged in, and the calls it received;
//                                             "manager": the login mask, list sizes, answers still
//                                             out, queued invitations, "DailyInviteCount", play ID
//   state friends                             the friend model: neighbours with their network keys,
//                                             community, pending requests, visited friend, messages
class SocialSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
