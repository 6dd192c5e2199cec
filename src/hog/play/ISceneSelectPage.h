#pragma once

#include <memory>

namespace tessaly {

class View;

// One page of a selection tab: a bought chapter or a chapter still on sale.
class ISceneSelectPage {
public:
    virtual ~ISceneSelectPage() = default;
    // Builds the page once; later calls do nothing.
    virtual void initializeChapter() = 0;
    virtual void loadChapterIconImages() = 0;
    // Stops a running offer countdown (nothing for a page without one).
    virtual void invalidateTimer() { }
    virtual std::shared_ptr<View> view() const = 0;
};

} // namespace tessaly
