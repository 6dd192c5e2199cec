// XmlDocument from arbitrary bytes, then the walks and queries the text store makes of it.
#include "foundation/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void walk(const tessaly::XmlElement& element, int depth)
{
    // The root enters at 0, so nodes at depths 0 to 64 are read and one at 65 returns at once;
    // this bounds the stack the recursion takes on deeply nested input.
    if (depth > 64)
        return;
    (void)element.localName();
    (void)element.name();
    (void)element.attributes();
    (void)element.attribute("id");
    for (const auto& child : element.children()) {
        (void)child.kind();
        (void)child.stringValue();
        walk(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto doc = tessaly::XmlDocument::fromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!doc)
        return 0;
    walk(doc->rootElement(), 0);
    // The last three select text, namespace and attribute nodes, so the calls below also meet
    // nodes that are not elements. A query that fails is skipped and the rest still run.
    for (const char* query : { "root/*", "//*[@k]", "/*/*/text()", "//namespace::*", "//@*" }) {
        auto nodes = doc->select(query);
        if (!nodes)
            continue;
        for (const auto& node : *nodes) {
            (void)node.stringValue();
            (void)node.localName();
            (void)node.select("*");
        }
    }
    return 0;
}
