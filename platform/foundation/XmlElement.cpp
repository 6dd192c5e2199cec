/*
 * Reads names, text, attributes and neighbouring nodes from one node of a libxml2 tree. Each
 * method tests for an empty handle first and gives an empty answer, or a failure in the case of a
 * query. Handles to other nodes copy the document's shared pointer, which keeps the tree alive,
 * while strings are copied out of it. XPath queries are passed on to XmlDocument with this node as
 * the context.
 */
#include "XmlElement.h"

#include "XmlDocument.h"

#include <libxml/tree.h>

namespace tessaly {

namespace {

std::string text(const xmlChar* s)
{
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// An exact, case-sensitive byte comparison; a null name matches nothing, not even an empty string.
bool sameName(const xmlChar* name, std::string_view wanted)
{
    return name && std::string_view(reinterpret_cast<const char*>(name)) == wanted;
}

} // namespace

XmlNodeKind XmlElement::kind() const
{
    if (!m_node)
        return XmlNodeKind::Other;
    switch (m_node->type) {
    case XML_ELEMENT_NODE: return XmlNodeKind::Element;
    case XML_ATTRIBUTE_NODE: return XmlNodeKind::Attribute;
    case XML_TEXT_NODE: return XmlNodeKind::Text;
    case XML_CDATA_SECTION_NODE: return XmlNodeKind::CData;
    case XML_COMMENT_NODE: return XmlNodeKind::Comment;
    case XML_PI_NODE: return XmlNodeKind::ProcessingInstruction;
    case XML_DOCUMENT_NODE: return XmlNodeKind::Document;
    default: return XmlNodeKind::Other;
    }
}

std::string XmlElement::localName() const
{
    // A document node has no element name, so it is answered before the name field is read.
    if (!m_node || m_node->type == XML_DOCUMENT_NODE)
        return {};
    return text(m_node->name);
}

std::string XmlElement::name() const
{
    if (!m_node || m_node->type == XML_DOCUMENT_NODE)
        return {};
    // A default namespace has no prefix, so <item xmlns="u"> gives plain "item".
    if ((m_node->type == XML_ELEMENT_NODE || m_node->type == XML_ATTRIBUTE_NODE) && m_node->ns && m_node->ns->prefix)
        return text(m_node->ns->prefix) + ":" + text(m_node->name);
    return text(m_node->name);
}

std::string XmlElement::stringValue() const
{
    if (!m_node)
        return {};
    // libxml2 allocates this buffer for the caller, so it is copied and then released with
    // xmlFree.
    xmlChar* content = xmlNodeGetContent(m_node);
    std::string out = text(content);
    xmlFree(content);
    return out;
}

std::vector<XmlElement> XmlElement::children() const
{
    std::vector<XmlElement> out;
    if (!m_node)
        return out;
    // Whitespace between tags counts as a text node: <a> <b/></a> has two children here but one in
    // childElements.
    for (xmlNodePtr child = m_node->children; child; child = child->next)
        out.push_back(XmlElement(m_document, child));
    return out;
}

std::vector<XmlElement> XmlElement::childElements() const
{
    std::vector<XmlElement> out;
    if (!m_node)
        return out;
    for (xmlNodePtr child = m_node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            out.push_back(XmlElement(m_document, child));
    return out;
}

std::vector<XmlElement> XmlElement::elementsForName(std::string_view localName) const
{
    std::vector<XmlElement> out;
    if (!m_node)
        return out;
    // Compares local names only, so with prefix x declared, "item" matches both <item> and
    // <x:item>, while "x:item" matches neither.
    for (xmlNodePtr child = m_node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && sameName(child->name, localName))
            out.push_back(XmlElement(m_document, child));
    return out;
}

XmlElement XmlElement::firstChild() const
{
    if (!m_node || !m_node->children)
        return {};
    return XmlElement(m_document, m_node->children);
}

// The parent of the root element is the document node, whose own parent is an empty handle.
XmlElement XmlElement::parent() const
{
    if (!m_node || !m_node->parent)
        return {};
    return XmlElement(m_document, m_node->parent);
}

std::optional<std::string> XmlElement::attribute(std::string_view name) const
{
    // Only element nodes have an attribute list; other kinds must not be read through that field.
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return std::nullopt;
    for (xmlAttrPtr attr = m_node->properties; attr; attr = attr->next) {
        if (!sameName(attr->name, name))
            continue;
        // The value is stored as a list of nodes, joined here with entity references replaced by
        // their text. For k="" the result is an empty string, which stays distinct from nullopt
        // for a missing attribute.
        xmlChar* value = xmlNodeListGetString(m_node->doc, attr->children, 1);
        std::string out = text(value);
        xmlFree(value);
        return out;
    }
    return std::nullopt;
}

// Names come without prefixes, so a:k and b:k give two entries named "k", whereas attribute("k")
// returns the first.
std::vector<std::pair<std::string, std::string>> XmlElement::attributes() const
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return out;
    for (xmlAttrPtr attr = m_node->properties; attr; attr = attr->next) {
        xmlChar* value = xmlNodeListGetString(m_node->doc, attr->children, 1);
        out.emplace_back(text(attr->name), text(value));
        xmlFree(value);
    }
    return out;
}

Result<std::vector<XmlElement>> XmlElement::select(std::string_view xpath) const
{
    if (!m_node)
        return Result<std::vector<XmlElement>>::failure("no node");
    // A path like "//a" still starts at the document root; ".//a" stays below this node.
    return XmlDocument::evaluate(m_document, m_node, xpath);
}

} // namespace tessaly
