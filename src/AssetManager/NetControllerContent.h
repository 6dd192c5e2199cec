#pragma once

#include "AssetManager/IContentDownloader.h"

namespace tessaly {

// The game's content source: the shared network controller, asked at every call so that a
// controller installed later (start-up, tests) is the one used.
class NetControllerContent final : public IContentDownloader {
public:
    void makeRequest(const std::string& url, std::weak_ptr<IResourceLoadDescriptor> descriptor) override;
    std::string getCDNBaseURL() const override;
    std::string getCDNCatalogURL() const override;
    std::string getCDNCatalogAssetsXMLURL() const override;
};

} // namespace tessaly
