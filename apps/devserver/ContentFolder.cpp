/*
 * Resolves request paths and command names to files in an ordered list of root folders, and turns
 * reply files into values. Asset and fixture lookups both end in one search that joins each root
 * with a subfolder and takes the first regular file. A fixture lookup has three outcomes that
 * callers must keep apart: a value, an empty optional when there is no such file, and a failure
 * when the file is there but unusable. Settings are the exception to first-wins searching, as they
 * are merged from all roots.
 */
#include "ContentFolder.h"

#include "AmfJson.h"
#include "ContentLayout.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"

#include <system_error>

namespace tessaly::devserver {

namespace fs = std::filesystem;

ContentFolder::ContentFolder(std::vector<fs::path> roots)
    : m_roots(std::move(roots))
{
}

bool ContentFolder::isValidCommand(std::string_view command)
{
    // Dots at either end are refused here and doubled ones in the loop, so "shop.buyItems" passes
    // while ".shop", "shop." and "shop..buy" do not.
    if (command.empty() || command.size() > 128 || command.front() == '.' || command.back() == '.')
        return false;
    char previous = 0;
    for (char c : command) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && !(c == '.' && previous != '.'))
            return false;
        previous = c;
    }
    return true;
}

std::string ContentFolder::contentType(const fs::path& file)
{
    const std::string extension = toLowerAscii(file.extension().string());
    if (extension == ".xml")
        return "text/xml; charset=utf-8";
    if (extension == ".json")
        return "application/json";
    if (extension == ".plist")
        return "application/x-plist";
    if (extension == ".html" || extension == ".htm")
        return "text/html; charset=utf-8";
    if (extension == ".txt")
        return "text/plain; charset=utf-8";
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".gif")
        return "image/gif";
    if (extension == ".zip")
        return "application/zip";
    if (extension == ".mp3")
        return "audio/mpeg";
    return "application/octet-stream";
}

std::optional<fs::path> ContentFolder::find(std::string_view folder, std::string_view relativePath) const
{
    for (const fs::path& root : m_roots) {
        // The subfolder is part of the base of the join, so a relative path is held to that
        // subfolder and not just to the root.
        auto joined = safeJoin(root / folder, relativePath);
        if (!joined)
            return std::nullopt; // unsafe in one folder is unsafe in all
        // With the error_code overload a missing or unreadable path is simply no match, and the
        // search moves to the next root instead of throwing.
        std::error_code error;
        if (fs::is_regular_file(*joined, error))
            return *joined;
    }
    return std::nullopt;
}

std::optional<fs::path> ContentFolder::asset(std::string_view relativePath) const
{
    // "a//b" would be the file "a/b"; an address with empty parts is somebody's mistake.
    if (relativePath.empty() || contains(relativePath, "//"))
        return std::nullopt;
    // For "catalog/a.png" the file "a.png" is looked for in all roots first; only then is the path
    // tried as it stands, so a real "catalog" subfolder still works.
    if (hasPrefix(relativePath, kCatalogPrefix)) {
        if (auto found = find(content::kCdnFolder, relativePath.substr(kCatalogPrefix.size())))
            return found;
    }
    return find(content::kCdnFolder, relativePath);
}

namespace {

// Fixture names are built from the call's own arguments, so only plain words may take part.
bool isFixtureWord(std::string_view text)
{
    // The empty case also turns away argument values that are neither text nor integer, since the
    // caller leaves their word empty.
    if (text.empty() || text.size() > 64)
        return false;
    for (char c : text) {
        const bool plain
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

Result<std::optional<Value>> ContentFolder::replyFixture(std::string_view command, const Value& arguments) const
{
    // Arguments are positional, so a call with one keyed argument arrives as a list of one. It is
    // unwrapped here: [{"id": 7}] sent to "a.b" looks for the stem "a.b.id=7".
    const Value& keyed = arguments.isArray() && arguments.size() == 1 ? arguments.at(0) : arguments;
    if (isValidCommand(command) && keyed.isKeyed()) {
        for (const auto& [key, value] : keyed.entries()) {
            std::string word;
            if (value.isString())
                word = value.asString();
            else if (value.isInteger())
                word = std::to_string(value.asInt());
            if (!isFixtureWord(key) || !isFixtureWord(word))
                continue;
            // The first key with a file decides. A failure ends the search as well, so a broken
            // specialised fixture is reported and not hidden by the general one.
            auto special = replyFixtureNamed(command, std::string(command) + "." + key + "=" + word);
            if (!special || *special)
                return special;
        }
    }
    return replyFixture(command);
}

Result<std::optional<Value>> ContentFolder::replyFixture(std::string_view command) const
{
    return replyFixtureNamed(command, std::string(command));
}

Result<std::optional<Value>> ContentFolder::replyFixtureNamed(std::string_view command, const std::string& stem) const
{
    using Answer = Result<std::optional<Value>>;
    // The stem is this command, alone or followed by checked words, so refusing odd commands here
    // keeps slashes out of the file name.
    if (!isValidCommand(command))
        return std::optional<Value>();
    const std::string name = stem + std::string(content::kReplySuffix);
    const auto file = find(content::kRepliesFolder, name);
    if (!file)
        return std::optional<Value>();
    auto text = readTextFile(*file);
    if (!text)
        return Answer::failure(text.error());
    // Parsing without exceptions: bad text gives a discarded value, which becomes a failure naming
    // the file.
    const auto json = AmfJson::Json::parse(*text, nullptr, false);
    if (json.is_discarded())
        return Answer::failure(file->string() + " is not JSON");
    auto value = AmfJson::toValue(json);
    if (!value)
        return Answer::failure(file->string() + ": " + value.error());
    if (!value->isKeyed())
        return Answer::failure(file->string() + " holds no keyed object");
    return std::optional<Value>(std::move(value).value());
}

nlohmann::json ContentFolder::settings() const
{
    nlohmann::json merged = nlohmann::json::object();
    // Later folders first, so that earlier ones overwrite them.
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) {
        auto text = readTextFile(*it / content::kSettingsFile);
        if (!text)
            continue;
        // A file that does not parse is no object either, so it is passed over like a missing one.
        const auto json = nlohmann::json::parse(*text, nullptr, false);
        if (!json.is_object())
            continue;
        for (const auto& [key, value] : json.items()) {
            // Objects merge one level deep: a later root's {"net": {"port": 1, "host": "x"}} under
            // an earlier root's {"net": {"port": 2}} gives port 2 and host "x". Anything nested
            // deeper is replaced whole.
            if (value.is_object() && merged.contains(key) && merged[key].is_object())
                merged[key].update(value);
            else
                merged[key] = value;
        }
    }
    return merged;
}

} // namespace tessaly::devserver
