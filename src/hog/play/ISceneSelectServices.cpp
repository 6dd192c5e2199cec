#include "hog/play/ISceneSelectServices.h"

namespace tessaly {

namespace {

std::shared_ptr<ISceneSelectServices>& current()
{
    static std::shared_ptr<ISceneSelectServices> services = std::make_shared<ISceneSelectServices>();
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
    current() = services ? std::move(services) : std::make_shared<ISceneSelectServices>();
    return previous;
}

} // namespace tessaly
