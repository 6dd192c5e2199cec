/*
 * Turns a font name into installed families with bold and italic flags, and hands text measuring
 * to TextRenderer. A name is looked up first among the registered aliases, then, without its style
 * suffix, among the device's Latin names, then whole among the installed families, and last falls
 * to the CJK family. The alias table is shared by all fonts, so an alias affects a name only when
 * it is registered before that name is resolved.
 */
#include "ui/Font.h"

#include "foundation/StringUtils.h"
#include "ui/TextRenderer.h"

#include <map>

namespace tessaly {

namespace {

struct Alias {
    std::string families;
    bool bold = false;
    bool italic = false;
};

std::map<std::string, Alias, std::less<>>& aliases()
{
    // Built on the first call, so an alias can be registered even while other statics are being
    // initialised.
    static std::map<std::string, Alias, std::less<>> table;
    return table;
}

// The device's own Latin faces; their look matters less than their metrics being sane.
bool isDeviceLatinFamily(std::string_view base)
{
    static const std::string_view names[] = { "System", "Helvetica", "HelveticaNeue", "Helvetica Neue", "Arial",
        "ArialMT", "Verdana", "TrebuchetMS", "Trebuchet MS", "Georgia", "TimesNewRomanPSMT", "Times New Roman",
        "Courier", "CourierNewPSMT", "MarkerFelt-Thin", "MarkerFelt-Wide", "AmericanTypewriter" };
    for (auto n : names)
        if (n == base)
            return true;
    return false;
}

std::string withCjkFallback(std::string families)
{
    if (families.find(Font::cjkFamily) == std::string::npos) {
        if (!families.empty())
            families += ",";
        families += Font::cjkFamily;
    }
    return families;
}

} // namespace

void Font::registerAlias(std::string name, std::string families, bool bold, bool italic)
{
    // Registering a name again replaces its earlier entry.
    aliases()[std::move(name)] = { std::move(families), bold, italic };
}

Font::Resolved Font::resolve() const
{
    if (auto it = aliases().find(m_name); it != aliases().end())
        return { withCjkFallback(it->second.families), it->second.bold, it->second.italic };

    std::string_view base = m_name;
    bool bold = false, italic = false;
    // "Arial-BoldMT" does not end in "-Bold", so the loop goes on to "-BoldMT" and leaves the base
    // "Arial" with bold set.
    for (std::string_view suffix : { "-BoldItalic", "-BoldOblique", "-Bold", "-BoldMT", "-Italic", "-Oblique" }) {
        if (hasSuffix(base, suffix)) {
            bold = contains(suffix, "Bold");
            italic = contains(suffix, "Italic") || contains(suffix, "Oblique");
            base.remove_suffix(suffix.size());
            break;
        }
    }
    if (isDeviceLatinFamily(base)) {
        const char* latin = contains(base, "Times") || base == "Georgia" ? "DejaVu Serif"
            : contains(base, "Courier")                                  ? "DejaVu Sans Mono"
                                                                         : "DejaVu Sans";
        // Without the DejaVu family the list starts empty, and withCjkFallback then yields the CJK
        // family alone, with no leading comma.
        return { withCjkFallback(TextRenderer::hasFamily(latin) ? latin : ""), bold, italic };
    }
    // The full name is tested, suffix included, so no separate style flags are set.
    if (TextRenderer::hasFamily(m_name))
        return { withCjkFallback(m_name), false, false };
    // Unknown names (the game's own fonts) fall to the CJK family, which covers Latin too.
    return { std::string(cjkFamily), bold, italic };
}

Size Font::sizeOfText(std::string_view text, double maxWidth, int lines, LineBreakMode mode) const
{
    return TextRenderer::measure(text, *this, maxWidth, lines, mode);
}

double Font::lineHeight() const
{
    return TextRenderer::lineHeight(*this);
}

} // namespace tessaly
