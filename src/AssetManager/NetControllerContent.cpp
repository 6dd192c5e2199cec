/*
 * Forwards content requests and base address queries to the network controller that instance()
 * returns at that moment; the descriptor travels as a weak pointer, so forwarding alone does not
 * keep it alive.
 */
#include "AssetManager/NetControllerContent.h"

#include "server/NetController/NetController.h"

namespace tessaly {

void NetControllerContent::makeRequest(const std::string& url, std::weak_ptr<IResourceLoadDescriptor> descriptor)
{
    NetController::instance()->makeRequest(url, std::move(descriptor));
}

std::string NetControllerContent::getCDNBaseURL() const
{
    return NetController::instance()->getCDNBaseURL();
}
std::string NetControllerContent::getCDNCatalogURL() const
{
    return NetController::instance()->getCDNCatalogURL();
}

std::string NetControllerContent::getCDNCatalogAssetsXMLURL() const
{
    return NetController::instance()->getCDNCatalogAssetsXMLURL();
}

} // namespace tessaly
