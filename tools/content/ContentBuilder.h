#pragma once

#include "foundation/Result.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::content {

struct CatalogEntry {
    std::string key;
    int revision = 1;
};

// The files of a content folder, collected in memory and written out at once: generators add to
// one builder in any order and the folder comes out the same on every run.
class ContentBuilder {
public:
    // A file the content server answers under its asset key, listed in the catalogue.
    Status addAsset(std::string_view key, std::string bytes, int revision = 1);
    // Any other file of the folder (reply fixtures, bundle copies, settings), by relative path.
    Status addFile(std::string_view relativePath, std::string bytes);

    bool contains(std::string_view relativePath) const { return m_files.count(std::string(relativePath)) != 0; }
    bool containsAsset(std::string_view key) const { return m_revisions.count(std::string(key)) != 0; }
    const std::string* file(std::string_view relativePath) const;
    const std::map<std::string, std::string>& files() const { return m_files; }
    // Sorted by key.
    std::vector<CatalogEntry> catalogEntries() const;

    // Replaces the folder's contents. A folder that exists must be empty or carry the marker of
    // an earlier run, so that a mistyped path never wipes someone's files.
    Status writeTo(const std::filesystem::path& folder) const;

    // Relative paths with "/" parts only: no empty, "." or ".." parts, no leading "/", no "\".
    static bool isSafeRelativePath(std::string_view path);

private:
    std::map<std::string, std::string> m_files;
    std::map<std::string, int> m_revisions;
};

} // namespace tessaly::content
