// tessaly-assetbrowser (--list FILE | --host URL) [--sort name|created|updated]
//
// A developer tool. Reads an asset list with the browser's reader, sorts it with the browser's
// orders and prints one line per image: name, identifier, the test building's art path (with the
// revision folder), size, creation and update dates. Exit 1 when the list cannot be read.

#include "devtools/AssetListReader.h"
#include "devtools/RootViewController.h"
#include "devtools/SceneViewerFetch.h"
#include "foundation/StandaloneSessions.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

using namespace tessaly;

namespace {

constexpr const char* kUsage = "usage: tessaly-assetbrowser (--list FILE | --host URL) [--sort name|created|updated]\n"
                               "  --list FILE   an asset list on disk\n"
                               "  --host URL    the content server; reads URL/dv/catalog/xml/76320/assets.xml\n"
                               "  --sort ORDER  name (A to Z), created or updated (newest first); default: as listed\n"
                               "  --help        this text\n";

int usageError(const std::string& why)
{
    std::cerr << "tessaly-assetbrowser: " << why << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // This program runs no game: the floors it asks answer from standalone sessions of its own.
    tessaly::StandaloneSessions standalone;
    std::optional<std::string> file, host, sort;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--list" && hasValue) {
            file = argv[++i];
        } else if (arg == "--host" && hasValue) {
            host = argv[++i];
        } else if (arg == "--sort" && hasValue) {
            sort = argv[++i];
            if (*sort != "name" && *sort != "created" && *sort != "updated")
                return usageError("unknown sort order " + *sort);
        } else {
            return usageError("unknown option " + arg);
        }
    }
    if (file.has_value() == host.has_value())
        return usageError("give either --list or --host");

    std::string xml;
    if (file) {
        std::ifstream in(*file, std::ios::binary);
        if (!in) {
            std::cerr << "tessaly-assetbrowser: cannot read " << *file << "\n";
            return 1;
        }
        xml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        auto body = SceneViewerFetch::read(*host + RootViewController::kAssetListPath);
        if (!body) {
            std::cerr << "tessaly-assetbrowser: cannot read the list from " << *host << "\n";
            return 1;
        }
        xml = std::move(*body);
    }
    auto records = AssetListReader::read(xml);
    if (!records) {
        std::cerr << "tessaly-assetbrowser: not an asset list: " << records.error() << "\n";
        return 1;
    }
    RootViewController browser;
    browser.assets = std::move(*records);
    if (sort == "name")
        browser.sortByName();
    else if (sort == "created")
        browser.sortByCreationDate();
    else if (sort == "updated")
        browser.sortByLastModified();
    for (const Value& record : browser.assets) {
        std::cout << record[AssetListReader::kImageName].asString() << "\t"
                  << record[AssetListReader::kImageID].asString() << "\t"
                  << RootViewController::rewriteAddress(record[AssetListReader::kImageURL].asString()) << "\t"
                  << record[AssetListReader::kWidth].asInt() << "x" << record[AssetListReader::kHeight].asInt() << "\t"
                  << record[AssetListReader::kCreationDate].asString() << "\t"
                  << record[AssetListReader::kLastUpdate].asString() << "\n";
    }
    return 0;
}
