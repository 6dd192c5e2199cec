#pragma once

#include "ui/Geometry.h"

#include <functional>
#include <memory>

namespace tessaly {

class CrystalStoryVO;
class StoryVO;
class View;

// One page of a selection tab: a bought chapter or a chapter still on sale.
class ISceneSelectPage {
public:
    // Makes the page of a chapter on sale: the chapter and, for a time-crystal offer, its offer
    // record. The store's offer page answers it; the game session holds it.
    using OfferPageMaker = std::function<std::shared_ptr<ISceneSelectPage>(
        const Rect& frame, std::shared_ptr<StoryVO> story, std::shared_ptr<CrystalStoryVO> crystalOffer)>;

    virtual ~ISceneSelectPage() = default;
    // Builds the page once; later calls do nothing.
    virtual void initializeChapter() = 0;
    virtual void loadChapterIconImages() = 0;
    // Stops a running offer countdown (nothing for a page without one).
    virtual void invalidateTimer() { }
    virtual std::shared_ptr<View> view() const = 0;

    // The offer page from the game session's maker (ShellSession); null when it has none.
    static std::shared_ptr<ISceneSelectPage> makeOfferPage(
        const Rect& frame, std::shared_ptr<StoryVO> story, std::shared_ptr<CrystalStoryVO> crystalOffer);
};

} // namespace tessaly
