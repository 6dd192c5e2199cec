#pragma once

namespace tessaly {

class ActionObject;

// Whoever waits for the dialogue before an action's scene: told once its steps are stored in the
// action (an empty list when the file could not be read).
class InterestialsTextLoaded {
public:
    virtual ~InterestialsTextLoaded() = default;
    virtual void interestialsTextLoadedForActionObject(ActionObject& action) = 0;
};

} // namespace tessaly
