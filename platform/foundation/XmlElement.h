#pragma once

#include "Result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace tessaly {

enum class XmlNodeKind { Element, Attribute, Text, CData, Comment, ProcessingInstruction, Document, Other };

// A node of a parsed XmlDocument (an element, or any other child node: text, CDATA, comment).
// Holds its document alive; a default-constructed node is empty and answers nothing.
class XmlElement {
public:
    XmlElement() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return !isNull(); }

    XmlNodeKind kind() const;
    bool isElement() const { return kind() == XmlNodeKind::Element; }
    // The name without a namespace prefix: "item" for <ns:item>; libxml2's fixed names for other
    // kinds ("text", "comment").
    std::string localName() const;
    // With the prefix when there is one: "ns:item".
    std::string name() const;
    // The XPath string value: the text of the node and all its descendants.
    std::string stringValue() const;

    std::vector<XmlElement> children() const; // every child node, in document order
    std::vector<XmlElement> childElements() const;
    std::vector<XmlElement> elementsForName(std::string_view localName) const; // child elements
    XmlElement firstChild() const;
    XmlElement parent() const;

    std::optional<std::string> attribute(std::string_view name) const;
    std::vector<std::pair<std::string, std::string>> attributes() const;

    // XPath selection with this node as the context node. Namespace nodes are left out.
    Result<std::vector<XmlElement>> select(std::string_view xpath) const;

    bool operator==(const XmlElement& other) const { return m_node == other.m_node; }

private:
    friend class XmlDocument;
    XmlElement(std::shared_ptr<_xmlDoc> document, _xmlNode* node)
        : m_document(std::move(document))
        , m_node(node)
    {
    }

    std::shared_ptr<_xmlDoc> m_document;
    _xmlNode* m_node = nullptr;
};

} // namespace tessaly
