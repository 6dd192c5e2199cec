#include "server/modelInterface/ModelServices.h"

#include "server/assets/IImageViewStreamer.h"
#include "server/assets/IResourceStream.h"
#include "server/modelInterface/IWorldBuildings.h"

namespace tessaly {

namespace {

ModelServices& slot()
{
    static ModelServices services;
    return services;
}

} // namespace

const ModelServices& ModelServices::current()
{
    return slot();
}

ModelServices ModelServices::install(ModelServices services)
{
    ModelServices previous = std::move(slot());
    slot() = std::move(services);
    return previous;
}

} // namespace tessaly
