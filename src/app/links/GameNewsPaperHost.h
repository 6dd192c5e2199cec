#pragma once

#include "store/INewsPaperHost.h"

namespace tessaly {

// The newspaper's way into the running game: the social manager's first-time popup and the
// scene coordinator's selection panel.
class GameNewsPaperHost final : public INewsPaperHost {
public:
    void launchFirstTimeSocial() override;
    void startSelectPanel(const std::string& storyId) override;
};

} // namespace tessaly
