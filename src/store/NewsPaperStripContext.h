#pragma once

#include <memory>

namespace tessaly {

class INewsPaperHost;
class NewsPaperController;
class ViewManager;

// What the newspaper hands the strips it hosts (the daily bonus, the featured items) when it
// builds them: the popup itself and the host of the neighbouring subsystems. The strips may add
// what else they need here; the popup fills it in one place.
struct NewsPaperStripContext {
    // The popup that owns the strip; gone once the popup is torn down.
    std::weak_ptr<NewsPaperController> newsPaper;
    // Null when the game has installed none (tests): nothing is asked then.
    std::shared_ptr<INewsPaperHost> host;
    bool isPad = true;
    // The view manager the newspaper was opened by: the strips' tiles open popups and sound on it.
    std::weak_ptr<ViewManager> views {};
};

} // namespace tessaly
