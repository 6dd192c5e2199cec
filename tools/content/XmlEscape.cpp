/*
 * Escapes a text for XML element content in one pass; an ampersand that already begins an entity
 * is escaped again.
 */
#include "XmlEscape.h"

namespace tessaly::content {

std::string escapeXmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace tessaly::content
