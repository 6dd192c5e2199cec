#pragma once

#include "server/NetController/IResourceLoadDescriptor.h"

#include <memory>
#include <string>

namespace tessaly {

// What the asset pipeline needs of the network: content downloads and the configured content
// addresses. The network controller stands behind it in the game (NetControllerContent); tests
// put a scripted one in its place.
class IContentDownloader {
public:
    virtual ~IContentDownloader() = default;

    // Starts a GET of `url`. The descriptor hears its bytes or its failure later on the main
    // thread: an HTTP status of 400 or more, a transport failure and a body cut short of its
    // Content-Length are failures; a cancelled download is reported with the flag set.
    virtual void makeRequest(const std::string& url, std::weak_ptr<IResourceLoadDescriptor> descriptor) = 0;

    virtual std::string getCDNBaseURL() const = 0;
    virtual std::string getCDNCatalogURL() const = 0;
    // The catalogue's address with the catalogue version in place of "<VER>".
    virtual std::string getCDNCatalogAssetsXMLURL() const = 0;
};

} // namespace tessaly
