#pragma once

#include <memory>
#include <string>

namespace tessaly {

// What the newspaper and its strips ask of the subsystems beside the store (the social features,
// the scene coordinator). The game installs its own at start; without one nothing is asked.
class INewsPaperHost {
public:
    virtual ~INewsPaperHost() = default;

    // The social features' first-time popup, after the newspaper was closed with Done.
    virtual void launchFirstTimeSocial() = 0;
    // Opens the scene selection on the chapter (its id in decimal).
    virtual void startSelectPanel(const std::string& storyId) = 0;

    static std::shared_ptr<INewsPaperHost> installed();
    // Returns the one it replaces.
    static std::shared_ptr<INewsPaperHost> install(std::shared_ptr<INewsPaperHost> host);
};

} // namespace tessaly
