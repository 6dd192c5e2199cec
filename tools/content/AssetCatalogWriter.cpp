/*
 * Builds the catalogue XML as one string; keys are escaped, while revisions are plain integers and
 * need no escaping.
 */
#include "AssetCatalogWriter.h"

#include "XmlEscape.h"

namespace tessaly::content {

std::string AssetCatalogWriter::write(const std::vector<CatalogEntry>& entries)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog>\n<allAssets>\n";
    // Without entries the allAssets element is still written.
    for (const CatalogEntry& entry : entries) {
        xml += "<a><k>" + escapeXmlText(entry.key) + "</k><r>" + std::to_string(entry.revision) + "</r></a>\n";
    }
    xml += "</allAssets>\n</catalog>\n";
    return xml;
}

} // namespace tessaly::content
