#pragma once

#include <memory>

namespace tessaly {

class IStartupJobs;

// What the start-up phases need of the main view controller that runs them.
class IStartupHost {
public:
    virtual ~IStartupHost() = default;

    // Set while the forced-restart popup is up: the phases stop and never resume.
    virtual bool stopGameLoading() const = 0;
    // Asked once, right after the phases report their end.
    virtual void requestXPromoOffers() = 0;
    virtual std::shared_ptr<IStartupJobs> startupJobs() = 0;
};

} // namespace tessaly
