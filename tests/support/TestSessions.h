#pragma once

namespace tessaly::test {

// Each test runs inside the standalone sessions of the floors its program links (a test of one
// class asks them as a tool does): the runner opens them as the test starts and ends them as it
// ends, so no object of one test answers the next. A test of the whole game ends them before its
// game starts: there, as in the game itself, an ask outside the game finds nothing.
void openTestSessions();
void endTestSessions();

} // namespace tessaly::test
