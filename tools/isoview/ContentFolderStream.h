#pragma once

#include "bldManager/BldManager.h"
#include "isoEngine/IWorldResourceManager.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tessaly::isoview {

// The stream manager over a generated content folder: a key beginning with "bundle_" names a
// file of bundle/ (the key without its prefix), any other key a file of cdn/. Requests are
// answered at the next update, as the real pump does, from the disk or from pictures supplied
// beforehand for keys the folder lacks. It owns the building-art cache, from which the world reads
// the art facts.
class ContentFolderStream final : public IWorldResourceManager {
public:
    ContentFolderStream(std::filesystem::path contentFolder, Gl* gl);

    bool stream(const std::string& key, int classification, bool skipVersioning, cppCallback* success,
        cppCallback* failure) override;
    void unregisterForUpdates(const std::string& key, cppCallback* success, cppCallback* failure) override;
    // Every request reads the folder again: there is no failure to forget.
    void forgetFailure(const std::string&) override { }
    void update() override;
    bool isIdle() const override { return m_pending.empty(); }
    void setResourceCacheSize(std::size_t bytes) override { m_resourceCacheSize = bytes; }
    BldManager* getBldManager() override { return &m_bld; }

    // Answers the key when the folder has no such file.
    void provide(const std::string& key, std::vector<std::uint8_t> bytes) { m_provided[key] = std::move(bytes); }
    // Requests still waiting, and the keys that could not be read.
    std::size_t pendingCount() const { return m_pending.size(); }
    const std::vector<std::string>& failures() const { return m_failures; }

    // The file a key names, or an error for a key that would leave the folder.
    Result<std::filesystem::path> pathOf(const std::string& key) const;

private:
    struct Request {
        std::string key;
        cppCallback* success = nullptr;
        cppCallback* failure = nullptr;
    };

    Result<std::vector<std::uint8_t>> read(const std::string& key);

    std::filesystem::path m_folder;
    BldManager m_bld;
    std::vector<Request> m_pending;
    std::vector<std::vector<Request>*> m_answering; // the requests of the running updates
    std::map<std::string, std::vector<std::uint8_t>> m_provided;
    std::vector<std::string> m_failures;
    std::size_t m_resourceCacheSize = 0;
};

} // namespace tessaly::isoview
