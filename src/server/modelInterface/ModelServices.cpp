#include "server/modelInterface/ModelServices.h"

#include "server/assets/IImageViewStreamer.h"
#include "server/assets/IResourceStream.h"
#include "server/modelInterface/IWorldBuildings.h"

namespace tessaly {

namespace {

ModelServices& modelServicesSlot()
{
    static ModelServices services;
    return services;
}

} // namespace

const ModelServices& ModelServices::current()
{
    return modelServicesSlot();
}

ModelServices ModelServices::install(ModelServices services)
{
    ModelServices previous = std::move(modelServicesSlot());
    modelServicesSlot() = std::move(services);
    return previous;
}

} // namespace tessaly
