#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// The registry of people across networks; for now only its cache of profile photos, which a
// memory warning empties.
class UserPool {
public:
    static std::shared_ptr<UserPool> sharedInstance();

    void cachePhoto(const std::string& userId, std::vector<std::uint8_t> bytes) { m_photos[userId] = std::move(bytes); }
    std::size_t photoCount() const { return m_photos.size(); }
    void didReceiveMemoryWarning();

private:
    std::map<std::string, std::vector<std::uint8_t>> m_photos;
};

} // namespace tessaly
