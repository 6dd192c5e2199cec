#pragma once

namespace tessaly {

// What kind of build this program is, answered by the game's own libraries at run time rather than
// by a macro in a header, so that code compiled once (a test program's objects) learns it from the
// libraries it is linked with.

// A developer build honours developer-only overrides (DebugUDID, the finish cheat, the console).
bool isDeveloperBuild();

// The program runs with AddressSanitizer (the sanitizer preset): its shadow memory reserves far more
// address space than it uses, and everything runs slower.
bool isSanitizerBuild();

} // namespace tessaly
