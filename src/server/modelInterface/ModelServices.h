#pragma once

#include "foundation/MemberList.h"

#include <memory>

namespace tessaly {

class IImageViewStreamer;
class IResourceStream;
class IWorldBuildings;

// What the models and their loaders reach in other subsystems, behind small interfaces: the
// world's resource stream manager, its building list and its picture mediator. Joined by the game
// once the world exists (tests hold fakes). A service left empty is skipped with a trace.
struct ModelServices {
    std::shared_ptr<IResourceStream> resourceStream;
    std::shared_ptr<IWorldBuildings> world;
    std::shared_ptr<IImageViewStreamer> images;

    // Every member, by name: list a new member here too (the composition test checks that the
    // game joins it, and that none is missing from this list).
    void listMembers(MemberList& list) const
    {
        list.required("resourceStream", resourceStream);
        list.required("world", world);
        list.required("images", images);
    }

    // The services of the innermost server session that holds them; none without one.
    static const ModelServices& current();
};

} // namespace tessaly
