#pragma once

namespace tessaly {

class ScriptPlayer;

// The newspaper's member of "state" (whether its data came in, the open popup's texts, overlay,
// news zone and news actions, the featured items kept by priority, the daily-bonus days and the
// strip) and its steps:
//   close-start-popups            puts away what the ready garden opens over itself (the
//                                 newspaper), at once and without the Done hand-over, so a run goes
//                                 on from the bare garden
//   newspaper open                opens the newspaper as the bottom bar's button does
//   newspaper done|close          closes it with Done (the social hand-over follows) or with the
//                                 promotion picture
//   newspaper news N              runs news entry N (1 to 3), as a tap on its picture does
class NewsPaperSteps {
public:
    static constexpr const char* kStateName = "newspaper";

    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
