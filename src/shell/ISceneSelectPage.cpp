#include "shell/ISceneSelectPage.h"

namespace tessaly {

namespace {

ISceneSelectPage::OfferPageMaker& offerPageMaker()
{
    static ISceneSelectPage::OfferPageMaker maker;
    return maker;
}

} // namespace

ISceneSelectPage::OfferPageMaker ISceneSelectPage::installOfferPageMaker(OfferPageMaker maker)
{
    return std::exchange(offerPageMaker(), std::move(maker));
}

std::shared_ptr<ISceneSelectPage> ISceneSelectPage::makeOfferPage(
    const Rect& frame, std::shared_ptr<StoryVO> story, std::shared_ptr<CrystalStoryVO> crystalOffer)
{
    const auto& maker = offerPageMaker();
    return maker ? maker(frame, std::move(story), std::move(crystalOffer)) : nullptr;
}

} // namespace tessaly
