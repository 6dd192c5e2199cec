/*
 * Builds view trees from XML layout files and wires them to the code that owns them. load finds
 * and reads the file, loadFromString parses it, and buildView makes one view per element, using
 * the table of registered classes and recursing into children. Outlets and actions are merely
 * noted down on the way, because they may name elements that come later; once the trees stand they
 * are checked in one pass and made in a second. The class table, the text filter and the device
 * variant are shared by the whole process and used without a lock.
 */
#include "ui/LayoutLoader.h"

#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Control.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LayoutAttributes.h"
#include "ui/ResourcePaths.h"
#include "ui/ScrollView.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/WebView.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <string>
#include <utility>

namespace tessaly {

namespace {

// What the loader knows about an element name: how to make the view, and an optional handler that
// sees attributes before the toolkit does. The built-in classes have no handler.
struct ClassEntry {
    LayoutLoader::Factory factory;
    LayoutLoader::AttributeHandler attributes;
};

// The table lives inside the function so that it is filled on first use, even when a class is
// registered during static initialisation. std::less<> lets it be searched with a string_view
// without making a string.
std::map<std::string, ClassEntry, std::less<>>& classes()
{
    static std::map<std::string, ClassEntry, std::less<>> table = [] {
        std::map<std::string, ClassEntry, std::less<>> t;
        auto add = [&t](const char* name, LayoutLoader::Factory f) { t[name] = { std::move(f), {} }; };
        add("View", [] { return std::make_shared<View>(); });
        add("Control", [] { return std::make_shared<Control>(); });
        add("Label", [] { return std::make_shared<Label>(); });
        add("Button", [] { return std::make_shared<Button>(); });
        add("ImageView", [] { return std::make_shared<ImageView>(); });
        add("ScrollView", [] { return std::make_shared<ScrollView>(); });
        add("TableView", [] { return std::make_shared<TableView>(); });
        add("TableViewCell", [] { return std::make_shared<TableViewCell>(); });
        add("TextField", [] { return std::make_shared<TextField>(); });
        add("Switch", [] { return std::make_shared<Switch>(); });
        add("ActivityIndicatorView", [] { return std::make_shared<ActivityIndicatorView>(); });
        add("WebView", [] { return std::make_shared<WebView>(); });
        return t;
    }();
    return table;
}

// Empty until someone sets it, so callers test it before the call.
LayoutLoader::TextFilter& textFilter()
{
    static LayoutLoader::TextFilter filter;
    return filter;
}

std::string& deviceVariantSlot()
{
    static std::string variant;
    return variant;
}

// The attributes that hold texts shown to the player.
bool isShownText(std::string_view name)
{
    // The dot matters: "title.selected" is a text, while "titleColor" and "titleEdgeInsets" are
    // not and must not be passed through the filter.
    return name == "text" || name == "title" || name.starts_with("title.");
}

// Copies libxml2's string; null, which it may use for an empty value, becomes an empty string.
std::string text(const xmlChar* s)
{
    return s ? reinterpret_cast<const char*>(s) : std::string();
}

// What a layout asks to be connected once every view exists.
struct Connection {
    bool isOutlet;
    std::string target; // element id, or empty for the owner
    std::string name;
    std::shared_ptr<View> view;
    // Used for actions alone; outlets store 0 here.
    unsigned events = ControlEventTouchUpInside;
    // Copied from the node, because the document is freed before connections are checked.
    long line = 0;
};

// The state of one load, passed down through the recursion. It holds the views with an id, so that
// connections can find them, and the message of the failure that ended the build.
struct Build {
    std::string layoutName;
    std::map<std::string, std::shared_ptr<View>, std::less<>> ids;
    std::vector<Connection> connections;
    std::string error;

    // Returns false so that a caller can record the error and its own result in one statement.
    // Without a node, as for a document without a root, the message leaves out the line.
    bool fail(const xmlNode* node, const std::string& message)
    {
        error = "layout \"" + layoutName + "\"" + (node ? " line " + std::to_string(xmlGetLineNo(node)) : "") + ": "
            + message;
        return false;
    }
};

std::optional<unsigned> eventNamed(std::string_view name)
{
    static const std::pair<std::string_view, unsigned> table[] = {
        { "touchDown", ControlEventTouchDown },
        { "touchDownRepeat", ControlEventTouchDownRepeat },
        { "touchDragInside", ControlEventTouchDragInside },
        { "touchDragOutside", ControlEventTouchDragOutside },
        { "touchUpInside", ControlEventTouchUpInside },
        { "touchUpOutside", ControlEventTouchUpOutside },
        { "touchCancel", ControlEventTouchCancel },
        { "valueChanged", ControlEventValueChanged },
        { "editingDidBegin", ControlEventEditingDidBegin },
        { "editingChanged", ControlEventEditingChanged },
        { "editingDidEnd", ControlEventEditingDidEnd },
        { "editingDidEndOnExit", ControlEventEditingDidEndOnExit },
    };
    for (const auto& [key, value] : table)
        if (key == name)
            return value;
    return std::nullopt;
}

// "name" for the owner, "id.name" for an element of the layout.
std::pair<std::string, std::string> splitTarget(const std::string& ref)
{
    // Splits at the first dot: "close" gives an empty id and "close", "panel.close" gives "panel"
    // and "close". An id that contains a dot can therefore not be addressed.
    auto dot = ref.find('.');
    if (dot == std::string::npos)
        return { {}, ref };
    return { ref.substr(0, dot), ref.substr(dot + 1) };
}

// Makes the view, applies its attributes in document order, then builds its children. Null means
// failure with b.error already set, and it ends the whole load on the way up.
std::shared_ptr<View> buildView(Build& b, xmlNode* node)
{
    std::string className = text(node->name);
    auto it = classes().find(className);
    if (it == classes().end()) {
        b.fail(node, "unknown class \"" + className + "\"");
        return nullptr;
    }
    auto view = it->second.factory();
    if (!view) {
        b.fail(node, "class \"" + className + "\" made no view");
        return nullptr;
    }
    std::string action, event;
    for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
        std::string name = text(attr->name);
        // The string belongs to the caller, so it is copied and released at once, before any of
        // the early returns below.
        xmlChar* raw = xmlNodeListGetString(node->doc, attr->children, 1);
        std::string value = text(raw);
        xmlFree(raw);
        // id, outlet, action and event belong to the loader and are taken here, so neither a
        // class's handler nor the toolkit sees them.
        if (name == "id") {
            if (b.ids.count(value)) {
                b.fail(node, "duplicate id \"" + value + "\"");
                return nullptr;
            }
            b.ids[value] = view;
            continue;
        }
        if (name == "outlet") {
            auto [target, outlet] = splitTarget(value);
            b.connections.push_back({ true, target, outlet, view, 0, xmlGetLineNo(node) });
            continue;
        }
        if (name == "action") {
            action = value;
            continue;
        }
        if (name == "event") {
            event = value;
            continue;
        }
        std::optional<std::string> shown;
        // A filter that returns nothing leaves the text as it is.
        if (textFilter() && !value.empty() && isShownText(name))
            shown = textFilter()(value);
        if (shown)
            value = std::move(*shown);
        std::optional<Status> applied;
        // The handler registered for the class goes first and may override a toolkit attribute.
        // Only if it does not know the name is the toolkit asked.
        if (it->second.attributes)
            applied = it->second.attributes(*view, name, value);
        if (!applied)
            applied = LayoutAttributes::apply(*view, name, value);
        if (!applied) {
            b.fail(node, "unknown attribute \"" + name + "\" on " + className);
            return nullptr;
        }
        if (!applied->ok()) {
            b.fail(node, applied->error());
            return nullptr;
        }
    }
    // Waits until the attributes are all read, since event may come before or after action.
    if (!action.empty()) {
        // The later cast to Control relies on this check.
        if (!dynamic_cast<Control*>(view.get())) {
            b.fail(node, "action \"" + action + "\" on " + className + ", which is not a control");
            return nullptr;
        }
        unsigned events = ControlEventTouchUpInside;
        if (!event.empty()) {
            auto e = eventNamed(event);
            if (!e) {
                b.fail(node, "unknown event \"" + event + "\"");
                return nullptr;
            }
            events = *e;
        }
        auto [target, name] = splitTarget(action);
        b.connections.push_back({ false, target, name, view, events, xmlGetLineNo(node) });
    } else if (!event.empty()) {
        b.fail(node, "event without an action");
        return nullptr;
    }
    for (xmlNode* child = node->children; child; child = child->next) {
        // Skips the text nodes that indentation leaves between elements, and comments.
        if (child->type != XML_ELEMENT_NODE)
            continue;
        auto sub = buildView(b, child);
        if (!sub)
            return nullptr;
        // Subviews are added in document order, each with its own attributes and children
        // complete.
        view->addSubview(sub);
    }
    return view;
}

} // namespace

// Hands back the previous filter, so that a caller can put it back afterwards.
LayoutLoader::TextFilter LayoutLoader::setTextFilter(TextFilter filter)
{
    return std::exchange(textFilter(), std::move(filter));
}

// Replaces an entry of the same name, built-in ones included. Views made earlier are not affected.
void LayoutLoader::registerClass(std::string name, Factory factory, AttributeHandler attributes)
{
    classes()[std::move(name)] = { std::move(factory), std::move(attributes) };
}

bool LayoutLoader::hasClass(std::string_view name)
{
    return classes().find(name) != classes().end();
}

std::string LayoutLoader::setDeviceVariant(std::string variant)
{
    return std::exchange(deviceVariantSlot(), std::move(variant));
}

const std::string& LayoutLoader::deviceVariant()
{
    return deviceVariantSlot();
}

std::optional<std::filesystem::path> LayoutLoader::layoutFile(std::string_view name)
{
    // With the variant "wide", the layout "menu" is looked for as "layouts/menu~wide.xml" and then
    // as "layouts/menu.xml". Without a variant just the second is tried.
    const std::string& variant = deviceVariantSlot();
    if (!variant.empty()) {
        if (auto own = ResourcePaths::find("layouts/" + std::string(name) + "~" + variant + ".xml"))
            return own;
    }
    return ResourcePaths::find("layouts/" + std::string(name) + ".xml");
}

Result<std::vector<std::shared_ptr<View>>> LayoutLoader::load(std::string_view name, LayoutOwner& owner)
{
    using R = Result<std::vector<std::shared_ptr<View>>>;
    // A layout is a plain name, not a path, so these are refused before a file name is made from
    // it.
    if (name.empty() || contains(name, "/") || contains(name, ".."))
        return R::failure("layout \"" + std::string(name) + "\" not found");
    auto path = layoutFile(name);
    if (!path)
        return R::failure("layout \"" + std::string(name) + "\" not found");
    auto xml = readTextFile(*path, kFileLimit);
    if (!xml)
        return R::failure("layout \"" + std::string(name) + "\" could not be read: " + xml.error());
    return loadFromString(xml.value(), owner, name);
}

Result<std::vector<std::shared_ptr<View>>> LayoutLoader::loadFromString(
    std::string_view xml, LayoutOwner& owner, std::string_view name)
{
    using R = Result<std::vector<std::shared_ptr<View>>>;
    Build b;
    b.layoutName = std::string(name);
    // The parser takes the length as an int, so the cast below needs this limit.
    if (xml.size() > static_cast<std::size_t>(INT32_MAX))
        return R::failure("layout \"" + b.layoutName + "\" is too large");
    // No network, no DTD, no entity substitution: a layout is plain elements and attributes.
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return R::failure("layout \"" + b.layoutName + "\": out of memory");
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, xml.data(), static_cast<int>(xml.size()), b.layoutName.c_str(), "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA);
    if (!doc) {
        // The error belongs to the context, so message and line are copied out before the context
        // is freed.
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        std::string why = err && err->message ? err->message : "unreadable";
        while (!why.empty() && why.back() == '\n')
            why.pop_back();
        int line = err ? err->line : 0;
        xmlFreeParserCtxt(ctxt);
        return R::failure(
            "layout \"" + b.layoutName + "\" line " + std::to_string(line) + " is not well-formed: " + why);
    }
    xmlFreeParserCtxt(ctxt);

    std::vector<std::shared_ptr<View>> roots;
    xmlNode* root = xmlDocGetRootElement(doc);
    bool ok = true;
    if (!root || text(root->name) != "layout")
        ok = b.fail(root, "the root element must be <layout>");
    // Each element under the root becomes a separate tree, kept in document order; the loop stops
    // at the first that fails.
    for (xmlNode* node = ok ? root->children : nullptr; node && ok; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        auto view = buildView(b, node);
        if (!view)
            ok = false;
        else
            roots.push_back(view);
    }
    // Nothing needs the document from here on, as views and connections hold copies.
    xmlFreeDoc(doc);
    if (!ok)
        return R::failure(b.error);

    // Check every connection before making any, so that a failed load leaves the owner as it was.
    auto targetOf = [&](const Connection& c) -> LayoutOwner* {
        if (c.target.empty())
            return &owner;
        // A missing id and an element that is no LayoutOwner both give null, and so the same
        // message.
        auto it = b.ids.find(c.target);
        return it == b.ids.end() ? nullptr : dynamic_cast<LayoutOwner*>(it->second.get());
    };
    auto where
        = [&](const Connection& c) { return "layout \"" + b.layoutName + "\" line " + std::to_string(c.line) + ": "; };
    for (const auto& c : b.connections) {
        LayoutOwner* target = targetOf(c);
        std::string targetName = c.target.empty() ? "the owner" : "\"" + c.target + "\"";
        if (!target)
            return R::failure(where(c) + "no layout owner with id " + targetName);
        if (c.isOutlet && !target->hasOutlet(c.name))
            return R::failure(where(c) + "outlet \"" + c.name + "\" not found on " + targetName);
        if (!c.isOutlet && !target->findAction(c.name))
            return R::failure(where(c) + "action \"" + c.name + "\" not found on " + targetName);
    }
    for (const auto& c : b.connections) {
        LayoutOwner* target = targetOf(c);
        if (c.isOutlet) {
            if (!target->connectOutlet(c.name, c.view))
                return R::failure(where(c) + "outlet \"" + c.name + "\" cannot hold a " + c.view->className());
            c.view->setLayoutOutlet(c.name);
        } else {
            // The first pass found this action, so the result is used without a test.
            LayoutOwner::Action action = *target->findAction(c.name);
            static_cast<Control&>(*c.view).addTarget(std::move(action), c.events);
        }
    }
    // Marks just the top view of each tree, and only when the load has succeeded.
    for (const auto& root : roots)
        root->setLayoutName(b.layoutName);
    return roots;
}

} // namespace tessaly
