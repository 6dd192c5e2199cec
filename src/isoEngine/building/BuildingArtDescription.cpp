/*
 * Keeps one shared description for each building definition and passes reads and writes on to that
 * definition. A registry maps the definition's address to a weak pointer: forDefinition hands out
 * the living description or files a new one, and the destructor takes the entry out again.
 */
#include "isoEngine/building/BuildingArtDescription.h"

#include "server/vo/BaseBuildingStaticDataModel.h"

#include <map>

namespace tessaly {

namespace {

// Main thread only, as everything that touches art.
std::map<const BaseBuildingStaticDataModel*, std::weak_ptr<BuildingArtDescription>>& registry()
{
    // Allocated and never deleted, so a description destroyed during static teardown can still
    // reach the map.
    static auto* descriptions = new std::map<const BaseBuildingStaticDataModel*, std::weak_ptr<BuildingArtDescription>>;
    return *descriptions;
}

} // namespace

std::shared_ptr<BuildingArtDescription> BuildingArtDescription::forDefinition(
    const std::shared_ptr<BaseBuildingStaticDataModel>& definition)
{
    if (!definition)
        return nullptr;
    auto& descriptions = registry();
    if (auto found = descriptions.find(definition.get()); found != descriptions.end()) {
        if (auto alive = found->second.lock())
            return alive;
    }
    auto description = std::make_shared<BuildingArtDescription>(definition);
    descriptions[definition.get()] = description;
    return description;
}

BuildingArtDescription::BuildingArtDescription(std::shared_ptr<BaseBuildingStaticDataModel> definition)
    : m_definition(std::move(definition))
{
}

BuildingArtDescription::~BuildingArtDescription()
{
    // Once the last shared owner is gone the weak pointer has expired, and the entry goes. A
    // description built directly, outside forDefinition, may find a living one of the same
    // definition filed here, which must stay.
    auto& descriptions = registry();
    auto found = descriptions.find(m_definition.get());
    if (found != descriptions.end() && found->second.expired())
        descriptions.erase(found);
}

std::string BuildingArtDescription::getstd_m_key() const
{
    return m_definition ? m_definition->getstd_m_key() : std::string();
}

std::string BuildingArtDescription::getstd_m_asset_url() const
{
    return m_definition ? m_definition->getstd_m_asset_url() : std::string();
}

std::string BuildingArtDescription::getstd_m_title() const
{
    return m_definition ? m_definition->getstd_m_title() : std::string();
}

void BuildingArtDescription::setBuildingHeight(std::int32_t height)
{
    if (m_definition)
        m_definition->setBuildingHeight(height);
}

} // namespace tessaly
