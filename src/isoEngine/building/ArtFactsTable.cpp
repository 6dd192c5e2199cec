/*
 * Answers questions about building art, its header flags and its frames per state, from a map in
 * memory keyed by art address. learn decodes a file's bytes once and keeps just these numbers; the
 * queries reach them through find, which turns a description into its address. An address neither
 * learnt nor set yields the unknown values.
 */
#include "isoEngine/building/ArtFactsTable.h"

#include "bldManager/BuildingFile.h"

#include <algorithm>

namespace tessaly {

bool ArtFactsTable::learn(const std::string& address, const std::uint8_t* bytes, std::size_t size)
{
    auto art = BuildingFile::load(address, bytes, size);
    if (!art)
        return false;
    Facts facts;
    facts.flags = (*art)->flags();
    const int states = static_cast<int>((*art)->states().size());
    // At least state 0 is asked for, so art that lists no states still files one frame count.
    for (int state = 0; state < std::max(states, 1); ++state)
        facts.frameCounts.push_back((*art)->frameCount(state));
    m_facts[address] = std::move(facts);
    return true;
}

const ArtFactsTable::Facts* ArtFactsTable::find(const std::shared_ptr<IBuildingArtDescription>& description) const
{
    if (!description)
        return nullptr;
    auto found = m_facts.find(description->getstd_m_asset_url());
    return found == m_facts.end() ? nullptr : &found->second;
}

int ArtFactsTable::headerFlags(const std::shared_ptr<IBuildingArtDescription>& description) const
{
    const Facts* facts = find(description);
    return facts ? facts->flags : kUnknownFlags;
}

int ArtFactsTable::frameCount(const std::shared_ptr<IBuildingArtDescription>& description, int state) const
{
    const Facts* facts = find(description);
    if (!facts || state < 0 || std::size_t(state) >= facts->frameCounts.size())
        return kUnknownFrameCount;
    return facts->frameCounts[std::size_t(state)];
}

} // namespace tessaly
