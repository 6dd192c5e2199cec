#include "hog/play/ISceneSelectServices.h"

namespace tessaly {

namespace {

std::shared_ptr<ISceneSelectServices>& current()
{
    static std::shared_ptr<ISceneSelectServices> services;
    return services;
}

} // namespace

std::shared_ptr<ISceneSelectServices> ISceneSelectServices::installed()
{
    return current();
}

std::shared_ptr<ISceneSelectServices> ISceneSelectServices::install(std::shared_ptr<ISceneSelectServices> services)
{
    auto previous = std::move(current());
    current() = std::move(services);
    return previous;
}

} // namespace tessaly
