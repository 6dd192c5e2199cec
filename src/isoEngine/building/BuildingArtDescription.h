#pragma once

#include "bldManager/IBuildingArtDescription.h"

#include <memory>

namespace tessaly {

class BaseBuildingStaticDataModel;

// A building definition as the art cache sees it. The cache files art by the description's
// identity, so every view of one definition must hand it the same object: forDefinition gives
// the one description of a definition for as long as anyone holds it.
class BuildingArtDescription final : public IBuildingArtDescription {
public:
    static std::shared_ptr<BuildingArtDescription> forDefinition(
        const std::shared_ptr<BaseBuildingStaticDataModel>& definition);

    explicit BuildingArtDescription(std::shared_ptr<BaseBuildingStaticDataModel> definition);
    ~BuildingArtDescription() override;

    std::string getstd_m_key() const override;
    std::string getstd_m_asset_url() const override;
    std::string getstd_m_title() const override;
    void setBuildingHeight(std::int32_t height) override;

    const std::shared_ptr<BaseBuildingStaticDataModel>& definition() const { return m_definition; }

private:
    // Held, so the definition's address cannot be reused by another while this description lives.
    std::shared_ptr<BaseBuildingStaticDataModel> m_definition;
};

} // namespace tessaly
