#pragma once

#include <memory>
#include <string>

namespace tessaly {

// What the newspaper and its strips ask of the subsystems beside the store (the social features,
// the scene coordinator). The game's session gives its own; without one nothing is asked.
class INewsPaperHost {
public:
    virtual ~INewsPaperHost() = default;

    // The social features' first-time popup, after the newspaper was closed with Done.
    virtual void launchFirstTimeSocial() = 0;
    // Opens the scene selection on the chapter (its id in decimal).
    virtual void startSelectPanel(const std::string& storyId) = 0;

    // The current game session's host.
    static std::shared_ptr<INewsPaperHost> installed();
};

} // namespace tessaly
