#pragma once

#include "Result.h"
#include "XmlElement.h"

#include <memory>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace tessaly {

// A parsed XML document (libxml2). Parsing never touches the network or the file system:
// no DTD loading, no external entities, no XInclude; a document that declares entities is
// refused, which also rules out entity-expansion bombs. Copies share the document.
class XmlDocument {
public:
    // `address` names the document in error messages only.
    static Result<XmlDocument> fromBytes(std::string_view bytes, std::string_view address = {});

    XmlElement rootElement() const;
    // XPath selection from the document node ("/root/*", "root/*", "//a[@k]").
    Result<std::vector<XmlElement>> select(std::string_view xpath) const;

    // Runs an XPath expression over a context node of `document`; shared with XmlElement.
    static Result<std::vector<XmlElement>> evaluate(
        const std::shared_ptr<_xmlDoc>& document, _xmlNode* context, std::string_view xpath);

private:
    explicit XmlDocument(std::shared_ptr<_xmlDoc> document)
        : m_document(std::move(document))
    {
    }
    std::shared_ptr<_xmlDoc> m_document;
};

} // namespace tessaly
