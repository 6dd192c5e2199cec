#pragma once

#include "foundation/Result.h"
#include "foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::devserver {

// The content the server answers from: one or more content folders (see ContentLayout.h), the
// first that holds a file winning, so a test's temporary folder can sit over the demo content.
// Files are read at every request, so fixtures written while the server runs take effect at once.
class ContentFolder {
public:
    explicit ContentFolder(std::vector<std::filesystem::path> roots);

    const std::vector<std::filesystem::path>& roots() const { return m_roots; }

    // The file served for an asset path (the request path after the content prefix, without the
    // query). The catalogue's address form "catalog/<key>" finds the file of "<key>". Paths that
    // could leave the folder, folders and missing files give nothing.
    std::optional<std::filesystem::path> asset(std::string_view relativePath) const;

    // A command's reply fixture: nothing when no folder has one, a failure when it is unreadable
    // or not the JSON form of a keyed AMF value.
    Result<std::optional<Value>> replyFixture(std::string_view command) const;
    // The same, first specialised by one keyed argument of the call: "<command>.<key>=<value>.json"
    // for each key whose value (text or integer) is made of [A-Za-z0-9_-], in argument order,
    // before "<command>.json". One answer per mission, for instance.
    Result<std::optional<Value>> replyFixture(std::string_view command, const Value& arguments) const;

    // A file of the content folders outside the content server's part (the Facebook stand-in's
    // accounts and photos), the first folder holding it winning.
    std::optional<std::filesystem::path> file(std::string_view relativePath) const { return find("", relativePath); }

    // The folders' "devserver.json" settings, merged member by member, the first folder winning.
    nlohmann::json settings() const;

    // Commands name files, so only "service.method" shapes are looked up: letters, digits and
    // "_" in dot-separated parts, at most 128 characters.
    static bool isValidCommand(std::string_view command);
    static std::string contentType(const std::filesystem::path& file);

    // The catalogue's folder within the content server, as the environment publishes it.
    static constexpr std::string_view kCatalogPrefix = "catalog/";

private:
    Result<std::optional<Value>> replyFixtureNamed(std::string_view command, const std::string& stem) const;
    std::optional<std::filesystem::path> find(std::string_view folder, std::string_view relativePath) const;

    std::vector<std::filesystem::path> m_roots;
};

} // namespace tessaly::devserver
