#pragma once

#include "ContentBuilder.h"
#include "DemoTexts.h"
#include "foundation/Result.h"

#include <span>

namespace tessaly::content {

// What the first-run tutorial shows: the guide (normal and thinking), the speech bubbles and their
// buttons, the tutorial's quest button in the bundle (drawn by code), the texts of its steps in
// both folders, and "players/tutorial.json", a new player at the tutorial's start.
class DemoTutorial {
public:
    static Status addTo(ContentBuilder& builder);
    static std::span<const DemoText> texts();
};

} // namespace tessaly::content
