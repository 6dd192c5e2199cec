/*
 * Turns the catalogue's XML into a map from key to revision text. One depth-first search serves
 * each lookup by name: the container, its first entry, then the key and revision inside each
 * entry. Entries are read from a single sibling list, the one holding the first match. Only a
 * parse error is a failure; a missing element gives an empty map.
 */
#include "AssetManager/AssetCatalog.h"

#include "foundation/XmlDocument.h"

#include <optional>
#include <utility>
#include <vector>

namespace tessaly {

namespace {

// Depth first from `nodes[from]`, visiting each node's descendants before its following
// siblings. An explicit stack: a deep document must not exhaust the call stack.
XmlElement findFirst(const std::vector<XmlElement>& nodes, std::size_t from, std::string_view name)
{
    // Each level holds its nodes and the index of the next one to visit.
    std::vector<std::pair<std::vector<XmlElement>, std::size_t>> stack;
    stack.emplace_back(std::vector<XmlElement>(nodes.begin() + std::min(from, nodes.size()), nodes.end()), 0);
    while (!stack.empty()) {
        auto& [level, index] = stack.back();
        if (index >= level.size()) {
            stack.pop_back();
            continue;
        }
        // The node is copied out and the index moved on before children are pushed: growing the
        // stack may move its levels and leave both references dangling.
        XmlElement node = level[index++];
        if (!node.isElement())
            continue;
        if (node.localName() == name)
            return node;
        auto children = node.children();
        if (!children.empty())
            stack.emplace_back(std::move(children), 0);
    }
    return {};
}

XmlElement findFirstInside(const XmlElement& element, std::string_view name)
{
    return findFirst(element.children(), 0, name);
}

// The text of the element's first child, when that child is text.
std::optional<std::string> firstChildText(const XmlElement& element)
{
    // Only the first child counts: text broken by an element gives just the part before it, and an
    // empty element gives nothing.
    XmlElement child = element.firstChild();
    if (child.isNull())
        return std::nullopt;
    const XmlNodeKind kind = child.kind();
    if (kind != XmlNodeKind::Text && kind != XmlNodeKind::CData)
        return std::nullopt;
    return child.stringValue();
}

} // namespace

Result<AssetCatalog::Entries> AssetCatalog::parse(std::string_view bytes, std::string_view address)
{
    auto document = XmlDocument::fromBytes(bytes, address);
    if (!document)
        return Result<Entries>::failure(document.error());
    Entries entries;
    XmlElement root = document->rootElement();
    if (root.isNull())
        return entries;
    XmlElement allAssets = findFirst({ root }, 0, "allAssets");
    if (allAssets.isNull())
        return entries;
    XmlElement first = findFirstInside(allAssets, "a");
    if (first.isNull())
        return entries;

    // The first "a" and the "a" elements that follow it among its siblings.
    const std::vector<XmlElement> siblings = first.parent().children();
    // The first "a" may sit deeper than its container's own children. If it is inside a group, the
    // group's later "a" elements are read, but not those outside the group.
    std::size_t index = 0;
    while (index < siblings.size() && !(siblings[index] == first))
        ++index;
    for (; index < siblings.size(); ++index) {
        const XmlElement& entry = siblings[index];
        if (!entry.isElement() || entry.localName() != "a")
            continue;
        XmlElement key = findFirstInside(entry, "k");
        XmlElement revision = findFirstInside(entry, "r");
        if (key.isNull() || revision.isNull())
            continue;
        auto keyText = firstChildText(key);
        auto revisionText = firstChildText(revision);
        // An entry whose key or revision element is empty is left out, not stored with an empty
        // text.
        if (!keyText || !revisionText)
            continue;
        entries[*keyText] = *revisionText;
    }
    return entries;
}

} // namespace tessaly
