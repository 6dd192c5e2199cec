/*
 * Turns a byte buffer into a libxml2 tree and runs XPath queries over that tree. Parsing uses one
 * parser context per call, whose SAX hooks stop it at an entity declaration and leave a note in a
 * thread-local guard that is read once the parser returns. The tree is then owned by a shared
 * pointer, which the selected nodes also hold, so they can outlive the document object they came
 * from. Bad input and bad expressions come back as failed results with a message.
 */
#include "XmlDocument.h"

#include <climits>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <mutex>
#include <string>

namespace tessaly {

namespace {

// Set while this thread parses: the SAX hooks below record why they stopped the parser.
struct ParseGuard {
    bool declaresEntities = false;
};
// Points at a local of fromBytes and is non-null only while the parser runs. Being thread-local,
// it keeps parses on different threads from mixing their flags.
thread_local ParseGuard* t_guard = nullptr;

// Sets the flag before stopping, because a stopped parse otherwise looks like malformed input. The
// cast holds because libxml2 passes the parser context itself as the SAX user data by default.
void refuseDeclaration(void* context)
{
    if (t_guard)
        t_guard->declaresEntities = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void onEntityDecl(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    refuseDeclaration(context);
}

void onUnparsedEntityDecl(void* context, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
{
    refuseDeclaration(context);
}

xmlParserInputPtr onResolveEntity(void*, const xmlChar*, const xmlChar*)
{
    return nullptr;
}

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

std::string describeError(const xmlError* error)
{
    if (!error || !error->message)
        return "malformed XML";
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (error->line > 0)
        message += " (line " + std::to_string(error->line) + ")";
    return message;
}

struct XPathErrors {
    std::string message;
};

void onXPathError(void* userData, xmlErrorPtr error)
{
    auto* errors = static_cast<XPathErrors*>(userData);
    // Keeps the first report only, so later ones from the same evaluation don't overwrite it.
    if (errors && errors->message.empty())
        errors->message = describeError(error);
}

} // namespace

Result<XmlDocument> XmlDocument::fromBytes(std::string_view bytes, std::string_view address)
{
    using R = Result<XmlDocument>;
    initialiseLibrary();
    std::string prefix = address.empty() ? std::string() : std::string(address) + ": ";
    if (bytes.empty())
        return R::failure(prefix + "empty XML document");
    // The parser takes its length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return R::failure(prefix + "XML document too large");

    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), &xmlFreeParserCtxt);
    if (!context)
        return R::failure(prefix + "cannot create an XML parser");
    // These hooks change this context's own handler table, so other parsers are unaffected. They
    // must be in place before the read starts.
    context->sax->entityDecl = onEntityDecl;
    context->sax->unparsedEntityDecl = onUnparsedEntityDecl;
    context->sax->resolveEntity = onResolveEntity;
    context->sax->externalSubset = nullptr;

    ParseGuard guard;
    t_guard = &guard;
    // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_XINCLUDE or XML_PARSE_HUGE.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // A string_view need not end in a NUL, and libxml2 expects a C string.
    std::string url(address);
    xmlDocPtr raw = xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()),
        url.empty() ? nullptr : url.c_str(), nullptr, options);
    t_guard = nullptr;

    // Takes ownership before the checks, so a partial tree is freed on every early return. The
    // deleter also runs for a null pointer, hence its test.
    std::shared_ptr<_xmlDoc> document(raw, [](xmlDocPtr d) {
        if (d)
            xmlFreeDoc(d);
    });
    // Tested ahead of well-formedness so that the caller gets the specific reason.
    if (guard.declaresEntities)
        return R::failure(prefix + "XML documents that declare entities are not accepted");
    if (!raw || !context->wellFormed)
        return R::failure(prefix + describeError(xmlCtxtGetLastError(context.get())));
    if (!xmlDocGetRootElement(raw))
        return R::failure(prefix + "XML document has no root element");
    return XmlDocument(std::move(document));
}

XmlElement XmlDocument::rootElement() const
{
    return XmlElement(m_document, xmlDocGetRootElement(m_document.get()));
}

Result<std::vector<XmlElement>> XmlDocument::select(std::string_view xpath) const
{
    // A libxml2 document starts with the same fields as a node, so it can serve as the context
    // node. For <a><b/></a>, "a/b" then finds b.
    return evaluate(m_document, reinterpret_cast<xmlNodePtr>(m_document.get()), xpath);
}

Result<std::vector<XmlElement>> XmlDocument::evaluate(
    const std::shared_ptr<_xmlDoc>& document, _xmlNode* contextNode, std::string_view xpath)
{
    using R = Result<std::vector<XmlElement>>;
    if (!document || !contextNode)
        return R::failure("no document");
    if (xpath.empty())
        return R::failure("empty XPath expression");
    std::string expression(xpath);
    // The expression is passed as a C string, so anything after a NUL would be silently dropped.
    if (expression.find('\0') != std::string::npos)
        return R::failure("XPath expression contains a NUL character");

    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(
        xmlXPathNewContext(document.get()), &xmlXPathFreeContext);
    if (!context)
        return R::failure("cannot create an XPath context");
    XPathErrors errors;
    context->error = onXPathError;
    context->userData = &errors;
    context->node = contextNode;

    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context.get()),
        &xmlXPathFreeObject);
    if (!result)
        return R::failure("XPath " + expression + ": " + (errors.message.empty() ? "invalid" : errors.message));
    // An expression such as "count(//a)" is valid but yields a number, so it is refused here.
    if (result->type != XPATH_NODESET)
        return R::failure("XPath " + expression + " does not select nodes");
    std::vector<XmlElement> nodes;
    // The set may be null when nothing matches; that is a success with an empty vector.
    if (xmlNodeSetPtr set = result->nodesetval) {
        nodes.reserve(static_cast<std::size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr node = set->nodeTab[i];
            // Namespace entries in a node set are xmlNs records, not nodes.
            if (!node || node->type == XML_NAMESPACE_DECL)
                continue;
            nodes.push_back(XmlElement(document, node));
        }
    }
    return nodes;
}

} // namespace tessaly
