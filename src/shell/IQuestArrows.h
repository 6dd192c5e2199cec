#pragma once

#include "ui/Geometry.h"

#include <memory>

namespace tessaly {

class View;

// The quest icons' bouncing arrows as another subsystem's popup uses them: a quest that sends the
// player to a neighbour asks for the social popup's neighbours tab to be pointed at. The game
// session holds the quest HUD manager; with none nothing asks and nothing is pointed at.
class IQuestArrows {
public:
    virtual ~IQuestArrows() = default;
    // Whether a quest asks for the neighbours tab to be pointed at.
    virtual bool neighbourTabArrowWanted() const = 0;
    virtual void setNeighbourTabArrowWanted(bool wanted) = 0;
    // Bounces an arrow at a point of the parent in a direction (2 points down), tagged.
    virtual void animateArrowBy(Point at, int direction, int repeatCount, View* parent, int tag) = 0;

    // The game session's arrows (ShellSession), held weakly: they go with the quest icons.
    static std::shared_ptr<IQuestArrows> installed();
};

} // namespace tessaly
