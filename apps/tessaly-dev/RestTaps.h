#pragma once

#include <string>

namespace tessaly {

class Window;

// The taps with which a player brings the ready garden to rest, for the idle report: every alert
// and popup closed by its cancel, close or done button, a character dialogue read to its end, and
// while the quest banners still take their turns, a tap on the top quest icon, which stops them
// (and the taps that close what it opens). Each finger goes through the window's hit test; a
// control covered by another view is named on standard error and not tapped.

// One look at the screen: taps what a player would tap next. Answers whether a finger touched.
bool tapTowardsRest(Window& window);
// What on the screen still waits for a player's tap, or "" when nothing does.
std::string waitingForTaps(Window& window);

} // namespace tessaly
