#pragma once

#include "isoEngine/building/IBuildingArtFacts.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tessaly {

// Art facts filed by art address, learnt from the file's bytes (or set directly). Tools that
// hold the files themselves use it; so do tests.
class ArtFactsTable final : public IBuildingArtFacts {
public:
    struct Facts {
        int flags = kUnknownFlags;
        std::vector<int> frameCounts; // by state; a state beyond the list has one frame
    };

    // Reads the file as the art cache would; a file that cannot be read teaches nothing.
    bool learn(const std::string& address, const std::uint8_t* bytes, std::size_t size);
    void set(const std::string& address, Facts facts) { m_facts[address] = std::move(facts); }
    bool knows(const std::string& address) const { return m_facts.count(address) != 0; }

    int headerFlags(const std::shared_ptr<IBuildingArtDescription>& description) const override;
    int frameCount(const std::shared_ptr<IBuildingArtDescription>& description, int state) const override;

private:
    const Facts* find(const std::shared_ptr<IBuildingArtDescription>& description) const;

    std::map<std::string, Facts> m_facts;
};

} // namespace tessaly
