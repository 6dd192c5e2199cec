#include "ui/HtmlPage.h"

#include "foundation/StringUtils.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/text/PangoText.h"

#include <cairo.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <litehtml/litehtml.h>
#include <litehtml/url.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

namespace tessaly {

namespace {

constexpr double kPi = std::numbers::pi;

// What every page starts from: the block structure, the headings, lists, tables and links of
// plain HTML. A page's own style sheets come after it.
constexpr const char* kPageStyle = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5,
h6, noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, nav, section, article, aside,
main, figure, figcaption { display: block; }
head, style, script, title, meta, link, base, template, noscript { display: none; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
tr { display: table-row; vertical-align: inherit; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
caption { display: table-caption; text-align: center; }
th { font-weight: bold; text-align: center; }
img { display: inline-block; }
body { margin: 8px; line-height: 1.4; }
p, blockquote, ul, ol, dl, figure { margin: 0.9em 0; }
h1 { font-size: 1.8em; margin: 0.6em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.7em 0; font-weight: bold; }
h3 { font-size: 1.25em; margin: 0.8em 0; font-weight: bold; }
h4, h5, h6 { font-size: 1em; margin: 1em 0; font-weight: bold; }
b, strong { font-weight: bold; }
i, em, cite, var, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
center { text-align: center; }
ul, ol, menu, dir { padding-left: 2em; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul { list-style-type: circle; }
dd { margin-left: 2em; }
hr { border: 1px inset; margin: 0.5em 0; }
a[href] { color: #1a55b0; text-decoration: underline; }
br { display: block; }
)css";

// Characters that close a phrase stay on the line of what comes before them; those that open one
// go with what follows.
bool closesPhrase(char32_t c)
{
    static constexpr std::u32string_view closing = U"，。、；：？！）」』》〉】〕”’…,.;:?!)]}%";
    return closing.find(c) != std::u32string_view::npos;
}

bool opensPhrase(char32_t c)
{
    static constexpr std::u32string_view opening = U"（「『《〈【〔“‘([{";
    return opening.find(c) != std::u32string_view::npos;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool breaksAnywhere(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// One character of UTF-8 and its length; a byte that starts no valid character stands for itself.
std::pair<char32_t, std::size_t> nextCharacter(std::string_view s, std::size_t at)
{
    const auto c = static_cast<unsigned char>(s[at]);
    std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (at + length > s.size() || !isValidUtf8(s.substr(at, length)))
        return { c, 1 };
    char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    return { code, length };
}

// Elements whose content the page's own parser would read by other rules (scripts, raw text,
// foreign markup, frames): left out with everything inside them.
bool isLeftOut(std::string_view name)
{
    static constexpr std::string_view names[] = { "script", "noscript", "template", "iframe", "frame", "frameset",
        "object", "embed", "applet", "svg", "math", "xmp", "plaintext", "noembed", "noframes", "textarea", "select",
        "option", "optgroup", "input", "button", "form", "isindex", "listing" };
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isVoid(std::string_view name)
{
    static constexpr std::string_view names[] = { "area", "base", "br", "col", "hr", "img", "link", "meta", "param",
        "source", "track", "wbr", "basefont", "bgsound", "keygen" };
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isPlainName(std::string_view name)
{
    return !name.empty() && name.size() <= 32 && std::isalpha(static_cast<unsigned char>(name.front()))
        && std::all_of(
            name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

void appendEscaped(std::string& out, std::string_view text, bool inAttribute)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += inAttribute ? "&quot;" : "\""; break;
        case '\0': break;
        default: out += c; break;
        }
    }
}

std::string_view nameOf(const xmlNode* node)
{
    return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

std::string_view contentOf(const xmlNode* node)
{
    return node->content ? reinterpret_cast<const char*>(node->content) : "";
}

struct CleanPage {
    std::string html;
    int depth = 0;
    std::size_t elements = 0;
    std::size_t siblings = 0; // the most elements under one
    std::string style; // of all its style elements
};

// An upper bound on the steps the engine takes to match a page's style sheets to its elements.
// It tries each selector on each element, and for each descendant step ("a b") every ancestor,
// for each sibling step ("a ~ b") every earlier sibling, recursively: a selector of a few such
// steps over a deep or wide page takes hours. Any text before a "{" counts as selectors (what
// else there is only counts more).
double styleWork(std::string_view css, const CleanPage& page)
{
    const double elements = double(page.elements) + 2;
    const double depth = double(page.depth) + 2;
    // The engine's siblings are its words and spaces too, each a box of its own.
    const double siblings = double(page.siblings) + double(page.html.size()) / 2 + 1;
    double work = 0;
    auto selector = [&](std::string_view text) {
        double steps = 1;
        bool inWord = false, pendingSpace = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                pendingSpace = inWord;
                continue;
            }
            if (c == '~') {
                steps *= siblings;
                pendingSpace = inWord = false;
                continue;
            }
            if (c == '>' || c == '+') {
                pendingSpace = inWord = false;
                continue;
            }
            if (pendingSpace)
                steps *= depth;
            pendingSpace = false;
            inWord = true;
        }
        // Pseudo-classes that count an element's siblings.
        if (text.find("child") != std::string_view::npos || text.find("of-type") != std::string_view::npos)
            steps *= siblings;
        work += elements * steps;
    };
    std::size_t start = 0;
    for (std::size_t at = 0; at < css.size(); ++at) {
        if (css[at] == '}') {
            start = at + 1;
        } else if (css[at] == '{') {
            const std::string_view prelude = css.substr(start, at - start);
            std::size_t from = 0;
            for (std::size_t comma = prelude.find(',');; comma = prelude.find(',', from)) {
                selector(prelude.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
                if (comma == std::string_view::npos)
                    break;
                from = comma + 1;
            }
            start = at + 1;
        }
    }
    return work;
}

// A list's counter as the engine reads it (leading blanks, a sign, digits), held within
// HtmlPage::kMaxListCounter: the engine writes a roman marker with an "m" for each thousand of its
// value (two million of them for a start of two billion), and adds one per item to a start near
// the top of an int.
long boundedCounter(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = std::min<long>(value * 10 + (text[at] - '0'), HtmlPage::kMaxListCounter);
    return negative ? -value : value;
}

// A table cell's span as a browser reads it: a whole number from 1 up, here at most
// HtmlPage::kMaxListCounter; anything else is 1. The engine indexes its table grid by the span as
// written, so a span of 0 or below reads outside the grid.
long boundedSpan(std::string_view text)
{
    return std::max(boundedCounter(text), 1L);
}

// The page as a tree of our own parser (libxml2's, which reads any markup in one pass over it and
// in bounded memory), written out again as markup the engine reads back into the same tree: every
// element closed, every attribute quoted, text escaped, scripts and foreign markup left out. The
// engine's own parser, fed the hostile page itself, takes time and memory far beyond its size
// (thousands of misnested formatting tags) and recurses once per level of nesting.
Result<CleanPage> cleanPage(std::string_view html, int maxDepth, std::size_t maxElements)
{
    using R = Result<CleanPage>;
    CleanPage clean;
    // libxml2 gives up past a fixed depth and keeps what it read: such a page is refused below,
    // never shown cut short.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NOBLANKS
                | HTML_PARSE_COMPACT),
        &xmlFreeDoc);
    if (!doc)
        return R(std::move(clean));
    std::string& out = clean.html;
    out.reserve(html.size() + html.size() / 4);
    out += "<!DOCTYPE html>";
    // Walked without recursion: down to the first child, across to the next sibling, up past
    // the last one, writing the end tag of each element left.
    const xmlNode* node = doc->children;
    int depth = 0;
    std::vector<std::size_t> siblings; // elements so far under the open one at each depth
    while (node) {
        bool descend = false;
        switch (node->type) {
        case XML_ELEMENT_NODE: {
            std::string name(nameOf(node));
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (!isPlainName(name) || isLeftOut(name))
                break;
            if (++clean.elements > maxElements)
                return R::failure("the page has more than " + std::to_string(maxElements) + " elements");
            if (depth + 1 > maxDepth)
                return R::failure("the page nests its elements deeper than " + std::to_string(maxDepth));
            clean.depth = std::max(clean.depth, depth + 1);
            if (siblings.size() <= std::size_t(depth))
                siblings.resize(depth + 1);
            clean.siblings = std::max(clean.siblings, ++siblings[depth]);
            out += '<';
            out += name;
            for (const xmlAttr* a = node->properties; a; a = a->next) {
                std::string attribute(a->name ? reinterpret_cast<const char*>(a->name) : "");
                std::transform(attribute.begin(), attribute.end(), attribute.begin(),
                    [](unsigned char c) { return std::tolower(c); });
                if (!isPlainName(attribute) || hasPrefix(attribute, "on"))
                    continue;
                xmlChar* value = xmlNodeListGetString(doc.get(), a->children, 1);
                out += ' ';
                out += attribute;
                out += "=\"";
                if (attribute == "start" || (attribute == "value" && name == "li"))
                    out += std::to_string(boundedCounter(value ? reinterpret_cast<const char*>(value) : ""));
                else if (attribute == "colspan" || attribute == "rowspan")
                    out += std::to_string(boundedSpan(value ? reinterpret_cast<const char*>(value) : ""));
                else if (value)
                    appendEscaped(out, reinterpret_cast<const char*>(value), true);
                xmlFree(value);
                out += '"';
            }
            out += '>';
            if (isVoid(name))
                break;
            if (name == "style" || name == "title") {
                // Read by the engine as raw text up to its end tag: no '<' may stand inside.
                std::string text;
                for (const xmlNode* child = node->children; child; child = child->next)
                    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
                        text += contentOf(child);
                if (name == "style") {
                    std::replace(text.begin(), text.end(), '<', ' ');
                    std::replace(text.begin(), text.end(), '\0', ' ');
                    out += text;
                    clean.style += text;
                    clean.style += '}';
                } else {
                    appendEscaped(out, text, false);
                }
                out += "</" + name + ">";
                break;
            }
            if (node->children) {
                descend = true;
            } else {
                out += "</" + name + ">";
            }
            break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: appendEscaped(out, contentOf(node), false); break;
        default: break;
        }
        if (descend) {
            node = node->children;
            ++depth;
            if (siblings.size() > std::size_t(depth))
                siblings[depth] = 0;
            continue;
        }
        while (node && !node->next) {
            node = node->parent;
            if (!node || node->type != XML_ELEMENT_NODE) {
                node = nullptr;
                break;
            }
            --depth;
            std::string name(nameOf(node));
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            out += "</" + name + ">";
        }
        if (node)
            node = node->next;
    }
    return R(std::move(clean));
}

// Walks the engine's element tree without recursion, calling `visit(element, depth)` for each.
template <typename Visit> void forEachElement(const litehtml::element::ptr& root, Visit&& visit)
{
    std::vector<std::pair<litehtml::element::ptr, int>> pending;
    if (root)
        pending.emplace_back(root, 1);
    while (!pending.empty()) {
        auto [el, depth] = std::move(pending.back());
        pending.pop_back();
        visit(el, depth);
        const int count = static_cast<int>(el->get_children_count());
        for (int i = count - 1; i >= 0; --i)
            if (auto child = el->get_child(i))
                pending.emplace_back(std::move(child), depth + 1);
    }
}

// The deepest element of the engine's tree.
int engineDepth(const litehtml::element::ptr& root)
{
    int deepest = 0;
    forEachElement(root, [&](const litehtml::element::ptr&, int depth) { deepest = std::max(deepest, depth); });
    return deepest;
}

bool isFitted(const litehtml::element::ptr& el)
{
    const litehtml::style_display display = el->get_display();
    return el->get_float() != litehtml::float_none || display == litehtml::display_inline_block
        || display == litehtml::display_inline_table || display == litehtml::display_table_cell
        || el->get_element_position() == litehtml::element_position_absolute
        || el->get_element_position() == litehtml::element_position_fixed;
}

// What laying the page out would take, as its styles stand now: the most boxes sized to their
// content (floats, inline blocks, table cells, boxes placed absolutely) on one path down the
// element tree, and the boxes laid out in all. Laying out one of those boxes lays out what it
// holds up to three times (its narrowest, its widest, and at last its width), so each box counts
// three times for each one it is inside.
struct LayoutWork {
    int fittedNesting = 0;
    double boxes = 0;
};

LayoutWork layoutWork(const litehtml::element::ptr& root)
{
    LayoutWork work;
    std::vector<std::pair<litehtml::element::ptr, int>> pending;
    if (root)
        pending.emplace_back(root, 0);
    while (!pending.empty()) {
        auto [el, above] = std::move(pending.back());
        pending.pop_back();
        const int here = above + (isFitted(el) ? 1 : 0);
        work.fittedNesting = std::max(work.fittedNesting, here);
        work.boxes += std::pow(3.0, std::min(here, 40));
        const int count = static_cast<int>(el->get_children_count());
        for (int i = 0; i < count; ++i)
            if (auto child = el->get_child(i))
                pending.emplace_back(std::move(child), here);
    }
    return work;
}

void setSource(cairo_t* cr, const litehtml::web_color& c)
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void roundedRect(cairo_t* cr, const litehtml::position& box, const litehtml::border_radiuses& r)
{
    const double x = box.x, y = box.y, w = box.width, h = box.height;
    const double tl = std::min({ double(r.top_left_x), w / 2, h / 2 });
    const double tr = std::min({ double(r.top_right_x), w / 2, h / 2 });
    const double br = std::min({ double(r.bottom_right_x), w / 2, h / 2 });
    const double bl = std::min({ double(r.bottom_left_x), w / 2, h / 2 });
    if (tl <= 0 && tr <= 0 && br <= 0 && bl <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - tr, y + tr, tr, -kPi / 2, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, kPi / 2);
    cairo_arc(cr, x + bl, y + h - bl, bl, kPi / 2, kPi);
    cairo_arc(cr, x + tl, y + tl, tl, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A face of the page: its pango description and the metrics litehtml lines text up by.
struct Face {
    PangoFontDescription* description = nullptr;
    unsigned decoration = 0;
    int ascent = 0;
    int descent = 0;
    int xHeight = 0;
    ~Face() { pango_font_description_free(description); }
};

// The toolkit's font for the first family of a CSS list: the generic families are the device's
// faces, a named one is used when installed; the CJK family stands behind each.
Font fontFor(std::string_view families, int size)
{
    std::string first(families.substr(0, families.find(',')));
    litehtml::trim(first);
    if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') && first.back() == first.front())
        first = first.substr(1, first.size() - 2);
    std::string lower = first;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "serif")
        return { "Times New Roman", double(size) };
    if (lower == "monospace")
        return { "Courier", double(size) };
    if (lower.empty() || lower == "sans-serif" || lower == "system-ui" || !PangoText::hasFamily(first))
        return Font::system(size);
    return { first, double(size) };
}

PangoLayout* layoutFor(PangoContext* context, const Face& face, std::string_view text)
{
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, face.description);
    if (isValidUtf8(text))
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

} // namespace

// The page the module makes: HtmlPage's operations over litehtml's document.
class LitePage final : public HtmlPage {
public:
    ~LitePage() override;
    Result<double> layout(Size viewport) override;
    Size contentSize() const override;
    void draw(cairo_t* cr, Point origin, const Rect& clip) override;
    std::optional<std::string> linkAt(Point p) override;
    std::vector<Link> links() const override;
    const std::string& title() const override;
    const std::string& url() const override;
    std::size_t textDrawn() const override;
    std::size_t longestTextDrawn() const override;
    void setPicture(const std::string& url, std::shared_ptr<Image> picture) override;
    std::size_t picturesShown() const override;
    std::size_t picturesFailed() const override;
    std::size_t picturesAsked() const override;

    class Container; // the document container
    std::unique_ptr<Container> m_container;
};

class LitePage::Container final : public litehtml::document_container {
public:
    Container(std::string url, PictureRequest pictures)
        : m_url(std::move(url))
        , m_base(m_url)
        , m_askForPicture(std::move(pictures))
    {
        m_context.load_master_stylesheet(kPageStyle);
    }

    ~Container()
    {
        // The document gives its faces back through this container.
        m_document.reset();
    }

    litehtml::context m_context;
    litehtml::document::ptr m_document;
    std::string m_url;
    std::string m_base;
    std::string m_title;
    PictureRequest m_askForPicture;
    Size m_viewport;
    cairo_t* m_cr = nullptr; // while drawing
    int m_clipDepth = 0;
    // Bytes of text the last draw handed to the font engine, in all and in one piece.
    std::size_t m_textDrawn = 0;
    std::size_t m_longestTextDrawn = 0;
    std::optional<std::string> m_clicked;

    struct Picture {
        std::shared_ptr<Image> image;
        bool failed = false;
    };
    std::map<std::string, Picture> m_pictures;

    static constexpr int kMaxFontSize = 400;

    std::string pictureURL(const char* src, const char* baseurl) const
    {
        if (!src || !*src)
            return {};
        return resolveInModule(baseurl && *baseurl ? resolveInModule(m_base, baseurl) : m_base, src);
    }

    const Picture* picture(const char* src, const char* baseurl) const
    {
        auto it = m_pictures.find(pictureURL(src, baseurl));
        return it == m_pictures.end() ? nullptr : &it->second;
    }

    // ---- fonts and text
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override
    {
        auto face = std::make_unique<Face>();
        // A page may ask for any size; glyphs past a screen's height are of no use to anyone.
        size = std::clamp(size, 1, kMaxFontSize);
        const Font font = fontFor(faceName ? faceName : "", size);
        const Font::Resolved resolved = font.resolve();
        face->description = pango_font_description_new();
        pango_font_description_set_family(face->description, resolved.families.c_str());
        pango_font_description_set_weight(
            face->description, static_cast<PangoWeight>(std::clamp(resolved.bold ? 700 : weight, 100, 1000)));
        pango_font_description_set_style(face->description,
            italic == litehtml::fontStyleItalic || resolved.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(face->description, size * double(PANGO_SCALE));
        face->decoration = decoration;
        // The line a CJK glyph and a Latin one share, as the layout places them.
        PangoLayout* sample = layoutFor(PangoText::measuringContext(), *face, "Ag中");
        PangoRectangle ink, logical;
        pango_layout_get_extents(sample, &ink, &logical);
        const double baseline = double(pango_layout_get_baseline(sample)) / PANGO_SCALE;
        face->ascent = static_cast<int>(std::ceil(baseline));
        face->descent = std::max(0, static_cast<int>(std::ceil(double(logical.height) / PANGO_SCALE - baseline)));
        g_object_unref(sample);
        PangoLayout* x = layoutFor(PangoText::measuringContext(), *face, "x");
        pango_layout_get_extents(x, &ink, &logical);
        face->xHeight = std::max(1, static_cast<int>(std::lround(double(ink.height) / PANGO_SCALE)));
        g_object_unref(x);
        if (fm) {
            fm->ascent = face->ascent;
            fm->descent = face->descent;
            fm->height = face->ascent + face->descent;
            fm->x_height = face->xHeight;
            fm->draw_spaces = (decoration
                                  & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough
                                      | litehtml::font_decoration_overline))
                != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(face.release());
    }

    void delete_font(litehtml::uint_ptr font) override { delete reinterpret_cast<Face*>(font); }

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override
    {
        if (!text || !font)
            return 0;
        PangoLayout* layout = layoutFor(PangoText::measuringContext(), *reinterpret_cast<Face*>(font), text);
        PangoRectangle ink, logical;
        pango_layout_get_extents(layout, &ink, &logical);
        g_object_unref(layout);
        return static_cast<int>(std::ceil(double(logical.width) / PANGO_SCALE));
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
        litehtml::web_color color, const litehtml::position& pos) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        if (!cr || !text || !font)
            return;
        const Face& face = *reinterpret_cast<Face*>(font);
        const std::size_t length = std::strlen(text);
        m_textDrawn += length;
        m_longestTextDrawn = std::max(m_longestTextDrawn, length);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoText::applyFontOptions(pango_layout_get_context(layout));
        pango_layout_context_changed(layout);
        pango_layout_set_font_description(layout, face.description);
        if (isValidUtf8(text))
            pango_layout_set_text(layout, text, -1);
        const double baselineY = pos.bottom() - face.descent;
        const double top = baselineY - double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        setSource(cr, color);
        cairo_move_to(cr, pos.x, top);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        const double thickness = std::max(1.0, std::round(face.ascent / 14.0));
        auto line = [&](double y) {
            cairo_rectangle(cr, pos.x, y, pos.width, thickness);
            cairo_fill(cr);
        };
        if (face.decoration & litehtml::font_decoration_underline)
            line(baselineY + std::max(1.0, face.descent / 3.0));
        if (face.decoration & litehtml::font_decoration_linethrough)
            line(baselineY - face.xHeight / 2.0);
        if (face.decoration & litehtml::font_decoration_overline)
            line(baselineY - face.ascent);
    }

    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return 18; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& onWord,
        const std::function<void(const litehtml::tchar_t*)>& onSpace) override
    {
        const std::string_view s = text ? text : "";
        std::string word;
        auto flush = [&] {
            if (!word.empty())
                onWord(word.c_str());
            word.clear();
        };
        bool holdOpen = false; // the word ends in an opening mark: the next character joins it
        for (std::size_t at = 0; at < s.size();) {
            const auto [c, length] = nextCharacter(s, at);
            const std::string_view bytes = s.substr(at, length);
            at += length;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                flush();
                onSpace(std::string(bytes).c_str());
                holdOpen = false;
                continue;
            }
            if (breaksAnywhere(c) && !closesPhrase(c) && !holdOpen)
                flush();
            word += bytes;
            holdOpen = opensPhrase(c);
            if (breaksAnywhere(c) && !holdOpen) {
                // The next character may start a new word, unless it closes this phrase.
                const bool nextCloses = at < s.size() && closesPhrase(nextCharacter(s, at).first);
                if (!nextCloses)
                    flush();
            }
        }
        flush();
    }

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        if (tt == litehtml::text_transform_uppercase)
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        else if (tt == litehtml::text_transform_lowercase)
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        else if (tt == litehtml::text_transform_capitalize && !text.empty())
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }

    // ---- pictures
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override
    {
        const std::string url = pictureURL(src, baseurl);
        if (url.empty() || m_pictures.count(url))
            return;
        Picture& entry = m_pictures[url];
        if (m_pictures.size() > HtmlPage::kMaxPictures || !(hasPrefix(url, "http://") || hasPrefix(url, "https://"))) {
            entry.failed = true;
            return;
        }
        if (m_askForPicture)
            m_askForPicture(url);
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override
    {
        sz.width = sz.height = 0;
        if (const Picture* p = picture(src, baseurl); p && p->image) {
            sz.width = static_cast<int>(std::lround(p->image->size().width));
            sz.height = static_cast<int>(std::lround(p->image->size().height));
        }
    }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        if (!cr)
            return;
        const litehtml::position& box = marker.pos;
        setSource(cr, marker.color);
        switch (marker.marker_type) {
        case litehtml::list_style_type_disc:
            cairo_arc(cr, box.x + box.width / 2.0, box.y + box.height / 2.0, box.width / 2.0, 0, 2 * kPi);
            cairo_fill(cr);
            break;
        case litehtml::list_style_type_circle:
            cairo_set_line_width(cr, 1);
            cairo_arc(cr, box.x + box.width / 2.0, box.y + box.height / 2.0, box.width / 2.0 - 0.5, 0, 2 * kPi);
            cairo_stroke(cr);
            break;
        case litehtml::list_style_type_square:
            cairo_rectangle(cr, box.x, box.y, box.width, box.height);
            cairo_fill(cr);
            break;
        default:
            if (marker.font && marker.index > 0) {
                const std::string number = std::to_string(marker.index) + ".";
                const int width = text_width(number.c_str(), marker.font);
                const auto& face = *reinterpret_cast<Face*>(marker.font);
                litehtml::position at(
                    box.right() - width, box.bottom() - face.ascent - face.descent, width, face.ascent + face.descent);
                draw_text(hdc, number.c_str(), marker.font, marker.color, at);
            }
            break;
        }
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        if (!cr)
            return;
        cairo_save(cr);
        roundedRect(cr, bg.clip_box, bg.border_radius);
        cairo_clip(cr);
        if (bg.color.alpha > 0) {
            setSource(cr, bg.color);
            cairo_paint(cr);
        }
        const Picture* p = bg.image.empty() ? nullptr : picture(bg.image.c_str(), bg.baseurl.c_str());
        if (p && p->image && bg.image_size.width > 0 && bg.image_size.height > 0) {
            const Image& image = *p->image;
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface());
            cairo_matrix_t matrix;
            cairo_matrix_init_scale(&matrix, image.pixelWidth() / double(bg.image_size.width),
                image.pixelHeight() / double(bg.image_size.height));
            cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
            cairo_pattern_set_matrix(pattern, &matrix);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            litehtml::position area = bg.clip_box;
            switch (bg.repeat) {
            case litehtml::background_repeat_no_repeat:
                area = { bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height };
                // Scaled up, the edges keep their colour instead of fading into nothing.
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
                break;
            case litehtml::background_repeat_repeat_x:
                area = { bg.clip_box.x, bg.position_y, bg.clip_box.width, bg.image_size.height };
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                break;
            case litehtml::background_repeat_repeat_y:
                area = { bg.position_x, bg.clip_box.y, bg.image_size.width, bg.clip_box.height };
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                break;
            default: cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT); break;
            }
            cairo_set_source(cr, pattern);
            cairo_rectangle(cr, area.x, area.y, area.width, area.height);
            cairo_fill(cr);
            cairo_pattern_destroy(pattern);
        }
        cairo_restore(cr);
    }

    void draw_borders(
        litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box, bool) override
    {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        if (!cr)
            return;
        auto side = [&](const litehtml::border& b, double x, double y, double w, double h) {
            if (b.width <= 0 || b.style == litehtml::border_style_none || b.style == litehtml::border_style_hidden
                || w <= 0 || h <= 0)
                return;
            setSource(cr, b.color);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        side(borders.top, box.x, box.y, box.width, borders.top.width);
        side(borders.bottom, box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width);
        side(borders.left, box.x, box.y, borders.left.width, box.height);
        side(borders.right, box.right() - borders.right.width, box.y, borders.right.width, box.height);
    }

    // ---- the page and its surroundings
    void set_caption(const litehtml::tchar_t* caption) override { m_title = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* base) override
    {
        if (base && *base)
            m_base = resolveInModule(m_url, base);
    }
    // Style sheets of other addresses are not fetched: a page brings its style with it.
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override { }
    void import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) override { text.clear(); }
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        if (url && *url)
            m_clicked = resolveInModule(m_base, url);
    }
    void set_cursor(const litehtml::tchar_t*) override { }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool, bool) override
    {
        if (!m_cr)
            return;
        cairo_save(m_cr);
        roundedRect(m_cr, pos, radius);
        cairo_clip(m_cr);
        ++m_clipDepth;
    }

    void del_clip() override
    {
        if (!m_cr || m_clipDepth == 0)
            return;
        cairo_restore(m_cr);
        --m_clipDepth;
    }

    void get_client_rect(litehtml::position& client) const override
    {
        client = { 0, 0, static_cast<int>(m_viewport.width), static_cast<int>(m_viewport.height) };
    }

    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t*, const litehtml::string_map&, const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = static_cast<int>(m_viewport.width);
        media.height = media.device_height = static_cast<int>(m_viewport.height);
        media.color = 8;
        media.color_index = 256;
        media.monochrome = 0;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "zh";
        culture = "zh-CN";
    }
};

Result<std::unique_ptr<HtmlPage>> HtmlPage::parseInModule(
    std::string_view html, std::string url, PictureRequest pictures)
{
    using R = Result<std::unique_ptr<HtmlPage>>;
    if (html.size() > kMaxBytes)
        return R::failure("the page is larger than " + std::to_string(kMaxBytes) + " bytes");
    // The page ends at its first NUL, as a C string would.
    auto clean = cleanPage(html.substr(0, html.find('\0')), kMaxDepth, kMaxElements);
    if (!clean)
        return R::failure(clean.error());
    if (styleWork(clean->style, *clean) > kMaxStyleWork)
        return R::failure("the page's style sheets would take too long to match to its elements");
    auto page = std::make_unique<LitePage>();
    page->m_container = std::make_unique<LitePage::Container>(std::move(url), std::move(pictures));
    LitePage::Container& c = *page->m_container;
    c.m_document = litehtml::document::createFromUTF8(clean->html.c_str(), &c, &c.m_context);
    if (!c.m_document || !c.m_document->root())
        return R::failure("the page could not be read");
    // The engine closes some elements on its own and opens copies of others after them: the tree
    // it built is checked again, with room for those copies.
    if (engineDepth(c.m_document->root()) > 2 * kMaxDepth)
        return R::failure("the page nests its elements deeper than " + std::to_string(kMaxDepth));
    return std::unique_ptr<HtmlPage>(std::move(page));
}

LitePage::~LitePage() = default;

Result<double> LitePage::layout(Size viewport)
{
    Container& c = *m_container;
    c.m_viewport = viewport;
    c.m_document->media_changed();
    // Checked on the styles as they stand for this viewport (a style may hang on its width) and
    // whatever state a tap left them in, just before the work it bounds.
    const LayoutWork work = layoutWork(c.m_document->root());
    if (work.fittedNesting > kMaxFittedNesting)
        return Result<double>::failure(
            "the page nests more than " + std::to_string(kMaxFittedNesting) + " boxes sized to their content");
    if (work.boxes > kMaxLayoutWork)
        return Result<double>::failure("the page would take too long to lay out");
    c.m_document->render(std::max(1, static_cast<int>(viewport.width)));
    return double(c.m_document->height());
}

Size LitePage::contentSize() const
{
    return { double(m_container->m_document->width()), double(m_container->m_document->height()) };
}

void LitePage::draw(cairo_t* cr, Point origin, const Rect& clip)
{
    Container& c = *m_container;
    cairo_save(cr);
    c.m_cr = cr;
    c.m_clipDepth = 0;
    c.m_textDrawn = 0;
    c.m_longestTextDrawn = 0;
    const litehtml::position area(static_cast<int>(std::floor(clip.x())), static_cast<int>(std::floor(clip.y())),
        static_cast<int>(std::ceil(clip.width())) + 1, static_cast<int>(std::ceil(clip.height())) + 1);
    c.m_document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), static_cast<int>(std::lround(origin.x)),
        static_cast<int>(std::lround(origin.y)), &area);
    while (c.m_clipDepth > 0)
        c.del_clip();
    c.m_cr = nullptr;
    cairo_restore(cr);
}

std::optional<std::string> LitePage::linkAt(Point p)
{
    Container& c = *m_container;
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    litehtml::position::vector redraw;
    c.m_clicked.reset();
    c.m_document->on_mouse_over(x, y, x, y, redraw);
    c.m_document->on_lbutton_down(x, y, x, y, redraw);
    c.m_document->on_lbutton_up(x, y, x, y, redraw);
    c.m_document->on_mouse_leave(redraw);
    return std::exchange(c.m_clicked, std::nullopt);
}

std::vector<HtmlPage::Link> LitePage::links() const
{
    std::vector<Link> found;
    const Container& c = *m_container;
    auto root = c.m_document->root();
    if (!root)
        return found;
    // An inline link's own box says little: its frame is its first piece of text or picture (a link
    // broken over lines has one piece on each, with the gaps between the lines its own too).
    std::function<std::optional<Rect>(const litehtml::element::ptr&)> firstPiece
        = [&](const litehtml::element::ptr& el) -> std::optional<Rect> {
        const int count = static_cast<int>(el->get_children_count());
        if (count == 0) {
            const litehtml::position pos = el->get_placement();
            if (pos.width > 0 && pos.height > 0)
                return Rect { double(pos.x), double(pos.y), double(pos.width), double(pos.height) };
        }
        for (int i = 0; i < count; ++i)
            if (auto piece = firstPiece(el->get_child(i)))
                return piece;
        return std::nullopt;
    };
    for (const auto& anchor : root->select_all(std::string("a[href]"))) {
        const char* href = anchor->get_attr("href");
        if (!href || !*href)
            continue;
        const litehtml::position own = anchor->get_placement();
        const Rect frame
            = firstPiece(anchor).value_or(Rect { double(own.x), double(own.y), double(own.width), double(own.height) });
        found.push_back({ resolveInModule(c.m_base, href), frame });
    }
    return found;
}

const std::string& LitePage::title() const
{
    return m_container->m_title;
}

const std::string& LitePage::url() const
{
    return m_container->m_url;
}

void LitePage::setPicture(const std::string& url, std::shared_ptr<Image> picture)
{
    auto it = m_container->m_pictures.find(url);
    if (it == m_container->m_pictures.end())
        return;
    it->second.failed = picture == nullptr;
    it->second.image = std::move(picture);
}

std::size_t LitePage::textDrawn() const
{
    return m_container->m_textDrawn;
}

std::size_t LitePage::longestTextDrawn() const
{
    return m_container->m_longestTextDrawn;
}

std::size_t LitePage::picturesShown() const
{
    return std::count_if(
        m_container->m_pictures.begin(), m_container->m_pictures.end(), [](const auto& p) { return p.second.image; });
}

std::size_t LitePage::picturesFailed() const
{
    return std::count_if(
        m_container->m_pictures.begin(), m_container->m_pictures.end(), [](const auto& p) { return p.second.failed; });
}

std::size_t LitePage::picturesAsked() const
{
    return m_container->m_pictures.size();
}

std::string HtmlPage::resolveInModule(const std::string& base, const std::string& reference)
{
    if (base.empty())
        return reference;
    std::string joined = litehtml::resolve(litehtml::url(base), litehtml::url(reference)).string();
    // The path without its "." and ".." steps, as a browser asks for it.
    const std::size_t scheme = joined.find("://");
    const std::size_t pathStart = scheme == std::string::npos ? std::string::npos : joined.find('/', scheme + 3);
    if (pathStart == std::string::npos)
        return joined;
    const std::size_t pathEnd = std::min(joined.find('?', pathStart), joined.find('#', pathStart));
    const std::string path
        = joined.substr(pathStart, pathEnd == std::string::npos ? std::string::npos : pathEnd - pathStart);
    std::vector<std::string> steps;
    std::size_t at = 1;
    bool endsInFolder = false;
    while (at <= path.size()) {
        std::size_t next = path.find('/', at);
        if (next == std::string::npos)
            next = path.size();
        const std::string step = path.substr(at, next - at);
        endsInFolder = step == "." || step == ".." || (next < path.size() && next + 1 == path.size());
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (step != ".") {
            steps.push_back(step);
        }
        at = next + 1;
    }
    std::string clean;
    for (const auto& step : steps)
        clean += "/" + step;
    if (clean.empty() || (endsInFolder && clean.back() != '/'))
        clean += "/";
    return joined.substr(0, pathStart) + clean
        + (pathEnd == std::string::npos ? std::string() : joined.substr(pathEnd));
}

} // namespace tessaly
