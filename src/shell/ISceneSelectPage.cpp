/*
 * Makes offer pages through a maker held by the session, so this code needs no store class.
 */
#include "shell/ISceneSelectPage.h"

#include "shell/ShellSession.h"

namespace tessaly {

std::shared_ptr<ISceneSelectPage> ISceneSelectPage::makeOfferPage(
    const Rect& frame, std::shared_ptr<StoryVO> story, std::shared_ptr<CrystalStoryVO> crystalOffer)
{
    // Without a maker the caller gets null.
    const OfferPageMaker* maker = ShellSession::offerPageMaker();
    return maker ? (*maker)(frame, std::move(story), std::move(crystalOffer)) : nullptr;
}

} // namespace tessaly
