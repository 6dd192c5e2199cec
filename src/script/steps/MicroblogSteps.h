#pragma once

namespace tessaly {

class ScriptPlayer;

// The microblog client and its page on the invite screen:
//   "microblog login|logout"   logs the client in at the local server's stand-in (waits) or out
//   "microblog fail"           the next login is refused by the local server: logs in and waits
//                              for the refusal
//   "microblog expire"         the held login runs out now
//   "microblog dismiss"        answers the alerts on screen with their first button
// "state microblog": the client (logged in, expired, posts taken and the last one, posts on their
// way, the service's cookies), the microblog page's buttons, the open post preview and the alerts
// on screen.
class MicroblogSteps {
public:
    static constexpr const char* kStateName = "microblog";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
