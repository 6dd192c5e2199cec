/*
 * Stores a track's samples in the order they are added and looks up its definite-interval times.
 */
#include "hog/scene/AnimationTrack.h"

#include "hog/scene/SceneNumbers.h"

namespace tessaly {

void AnimationTrack::addSampleWithPos(Point position, float rotation, int frame)
{
    if (!sampleArray)
        sampleArray.emplace();
    sampleArray->push_back({ position, rotation, frame });
}

int AnimationTrack::definiteTime(std::size_t index) const
{
    // A missing list and an index past its end both give 0.
    if (!definiteInterval || index >= definiteInterval->size())
        return 0;
    return SceneNumbers::integer((*definiteInterval)[index]);
}

} // namespace tessaly
