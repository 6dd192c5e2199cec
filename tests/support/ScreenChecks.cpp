/*
 * Turns a screen's texts and buttons, given as JSON, into messages about what is wrong with them.
 * Each check returns an empty string for a pass or the reason for a failure, and faults() runs the
 * checks over the entries and adds a label and the place. The names gathered by notePlayerNames()
 * have to be there before faults() reads a screen, because they are blanked out ahead of the Latin
 * and script checks. The table names that rawKey() looks words up in come with the options.
 */
#include "support/ScreenChecks.h"

#include "support/EditionCharacters.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>

namespace tessaly::test {

namespace fs = std::filesystem;

namespace {

// The views that show the names players gave their gardens and themselves.
const std::set<std::string>& nameViews()
{
    static const std::set<std::string> views { "topHud.gardenName", "gardenName.field", "socialCell.name",
        "visitGardenRow.name", "visitBanner.name", "requestRow.name", "leaderTile.name", "neighborTileName",
        "highScoreName", "freeInvite.name" };
    return views;
}

// What is left of a text once the Latin a Chinese player reads as it is is taken out: counts
// and sizes ("x3", "11X11", a combo's "2X"), "VS", the info glyph, the game's name, play IDs and
// "Facebook". A close button's glyph is the edition's "×": a Latin "X" alone is a Latin word.
std::string withoutAllowedLatin(std::string text)
{
    static const std::regex allowed[] = {
        std::regex(R"(\d+\s*[xX]\s*\d+)"),
        std::regex(R"([xX]\s*\d+)"),
        std::regex(R"(\b\d+[xX]\b)"),
        std::regex(R"(\bVS\b)"),
        std::regex(R"(\bTessaly\b)"),
        std::regex(R"(\bTS\d+\b)"),
        std::regex(R"(\bFacebook\b)"),
        std::regex(R"(^\s*i\s*$)"),
    };
    // A space takes the place of each match, so the words on either side don't run together into a
    // new one.
    for (const auto& pattern : allowed)
        text = std::regex_replace(text, pattern, " ");
    return text;
}

} // namespace

ScreenChecks::ScreenChecks(Options options)
    : m_options(std::move(options))
{
}

std::set<std::string> ScreenChecks::tableNames(const fs::path& content, const std::string& edition)
{
    std::set<std::string> names;
    static const std::regex element(R"(<([A-Za-z_][A-Za-z0-9_.-]*)[ >/])");
    std::vector<fs::path> files;
    for (const fs::path& folder : { content / "bundle", content / "cdn" / "xml" / edition })
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder)) {
                // A file in the bundle folder needs the edition in its own name; in the edition's
                // own folder "text_manager" is enough. A folder that doesn't exist is skipped.
                const std::string name = entry.path().filename().string();
                if (name.find("text_manager") != std::string::npos
                    && (folder.filename() == edition || name.find(edition) != std::string::npos))
                    files.push_back(entry.path());
            }
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        // The regex iterators point into this string, so it has to outlive the loop below.
        const std::string all = text.str();
        // Closing tags and the "<?xml" line don't match, as a letter or underscore must follow the
        // "<". Group 1 is the bare name without the character that ends it.
        for (std::sregex_iterator at(all.begin(), all.end(), element), end; at != end; ++at)
            names.insert((*at)[1].str());
    }
    names.erase("root");
    names.erase("xml");
    return names;
}

std::string ScreenChecks::rawKey(const std::string& text) const
{
    // A lookup that found nothing shows "Table.a1", "Table.key" or the key alone.
    static const std::regex numbered(R"(\.a\d)");
    static const std::regex dotted(R"(\b([A-Za-z_][A-Za-z0-9_]*)\.([A-Za-z_][A-Za-z0-9_]*)\b)");
    static const std::regex word(R"([A-Za-z_][A-Za-z0-9_]*)");
    if (std::regex_search(text, numbered))
        return "a numbered key";
    // Either half is enough: with only "Shop" in the set, "Shop.title" is reported, and so is
    // "Other.Shop".
    for (std::sregex_iterator at(text.begin(), text.end(), dotted), end; at != end; ++at)
        if (m_options.tableNames.count((*at)[1].str()) || m_options.tableNames.count((*at)[2].str()))
            return "a table's key " + (*at)[0].str();
    // Runs last because it sees single words only; the checks above give the fuller reason for a
    // dotted key.
    for (std::sregex_iterator at(text.begin(), text.end(), word), end; at != end; ++at) {
        // An ordinary word may also be an element name, so "Shop" passes even when it is in the
        // set, while "shopTitle" and "shop_title" are looked up.
        const std::string name = (*at)[0].str();
        // Keys are names a program gives: several letters with an underscore or a capital inside.
        const bool keyLike = name.size() > 3
            && (name.find('_') != std::string::npos || std::any_of(name.begin() + 1, name.end(), [](char c) {
                   return std::isupper(static_cast<unsigned char>(c));
               }));
        if (keyLike && m_options.tableNames.count(name))
            return "a table's key " + name;
    }
    return {};
}

std::string ScreenChecks::latin(const std::string& text)
{
    // A Latin stop or comma right after a Chinese character (its three UTF-8 bytes lead with
    // 0xe3..0xe9): the edition writes its own wide ones.
    for (std::size_t at = 3; at < text.size(); ++at) {
        // The byte where a three-byte character just before this one starts. "好." is e5 a5 bd 2e,
        // so at index 3 the lead is e5 and the stop is reported.
        const auto lead = static_cast<unsigned char>(text[at - 3]);
        // Dots in a row pass: in "好..." the first is followed by another dot, and for the later
        // ones the byte three back is a continuation byte, below 0xe3.
        if (std::string_view(".,!?;:").find(text[at]) != std::string_view::npos && lead >= 0xe3 && lead <= 0xe9
            && (static_cast<unsigned char>(text[at - 2]) & 0xc0) == 0x80
            && !(at + 1 < text.size() && text[at + 1] == '.'))
            return std::string("the Latin \"") + text[at] + "\" after a Chinese character";
    }
    // Any letter still left is a fault: "Buy x3" loses "x3" and is reported for "Buy".
    const std::string rest = withoutAllowedLatin(text);
    static const std::regex letters(R"([A-Za-z]+)");
    std::smatch found;
    if (std::regex_search(rest, found, letters))
        return "the Latin word \"" + found[0].str() + "\"";
    return {};
}

std::string ScreenChecks::foreign(const std::string& text) const
{
    const std::string found = EditionCharacters::foreignIn(m_options.edition, text);
    return found.empty() ? std::string() : "the other script's " + found;
}

std::string ScreenChecks::tooSmall(const nlohmann::json& shown) const
{
    // Without a phone option, or without a measured height, there is nothing to judge and the text
    // passes.
    if (!(m_options.smallPhone || m_options.phone) || !shown.contains("px"))
        return {};
    const double px = shown["px"].get<double>();
    // The floor itself passes: 9.0 is fine, 8.9 is reported.
    if (px >= 9.0)
        return {};
    std::ostringstream out;
    out << px << " pixels high";
    return out.str();
}

std::string ScreenChecks::leftOpen(const nlohmann::json& shown)
{
    if (!shown.contains("menu") || !shown.contains("behind"))
        return {};
    return "its " + shown["menu"].get<std::string>() + " lies under " + shown["behind"].get<std::string>();
}

std::string ScreenChecks::covered(const nlohmann::json& shown)
{
    if (!shown.contains("over"))
        return {};
    return "drawn under " + shown["over"].get<std::string>();
}

std::string ScreenChecks::cut(const nlohmann::json& shown)
{
    if (!shown.value("cut", false))
        return {};
    return "cut at its label's edge";
}

std::string ScreenChecks::misplaced(const nlohmann::json& button)
{
    // An entry without "inside" counts as inside. This reason comes first, so a button that is
    // both outside and covered gets only this one.
    if (!button.value("inside", true))
        return "reaches past the screen's edge";
    if (button.contains("under"))
        return "lies under " + button["under"].get<std::string>();
    return {};
}

void ScreenChecks::notePlayerNames(const nlohmann::json& texts)
{
    // Names add up over calls and stay for the object's life, so a name seen on one screen is also
    // taken out of texts on later ones.
    for (const auto& shown : texts)
        if (nameViews().count(shown.value("in", "")) && !shown.value("text", "").empty())
            m_playerNames.insert(shown["text"].get<std::string>());
}

std::string ScreenChecks::withoutPlayerNames(std::string text) const
{
    for (const std::string& name : m_playerNames)
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
            text.replace(at, name.size(), " ");
    return text;
}

std::vector<std::string> ScreenChecks::faults(const nlohmann::json& texts, const nlohmann::json& buttons) const
{
    std::vector<std::string> found;
    for (const auto& shown : texts) {
        const std::string text = shown.value("text", "");
        const std::string where = shown.value("layout", "") + " " + shown.value("in", "") + ": \"" + text + "\" ";
        // The counters are mutable, so they grow in this const method and keep adding up from
        // screen to screen.
        ++m_counts.texts;
        if (shown.contains("px") && (m_options.smallPhone || m_options.phone))
            ++m_counts.measured;
        // In a view that shows a name the whole text is the player's, so the Latin and script
        // checks get an empty string. Elsewhere only the known names are cut out of the sentence.
        const bool named = nameViews().count(shown.value("in", "")) > 0;
        const std::string words = named ? std::string() : withoutPlayerNames(text);
        // Reads the full text, not the stripped words, so a key standing where a name belongs is
        // still reported.
        if (std::string why = rawKey(text); !why.empty())
            found.push_back("raw key: " + where + why);
        if (std::string why = latin(words); !why.empty())
            found.push_back("Latin: " + where + why);
        if (std::string why = foreign(words); !why.empty())
            found.push_back("script: " + where + why);
        if (std::string why = tooSmall(shown); !why.empty())
            found.push_back("small: " + where + why);
        if (std::string why = leftOpen(shown); !why.empty())
            found.push_back("left open: " + where + why);
        if (std::string why = covered(shown); !why.empty())
            found.push_back("covered: " + where + why);
        if (std::string why = cut(shown); !why.empty())
            found.push_back("cut: " + where + why);
    }
    // The default argument is a JSON null, which isn't an array: only the texts are judged then.
    if (!buttons.is_array())
        return found;
    const auto name = [](const nlohmann::json& button) {
        return button.value("button", "") + " \"" + button.value("title", "") + "\"";
    };
    for (const auto& button : buttons) {
        ++m_counts.buttons;
        if (std::string why = misplaced(button); !why.empty())
            found.push_back("button: " + name(button) + " " + why);
    }
    // A quest's tap-me banner starts a few points inside its icon, as the quest bar lays them out,
    // and either opens that quest: for a finger they are one control.
    const auto oneQuest = [](const nlohmann::json& a, const nlohmann::json& b) {
        static const std::regex icon(R"(id:questIcon-(\w+))"), banner(R"(id:tapMe-(\w+))");
        std::smatch ia, ib;
        // The matches keep iterators into these strings, so they need names of their own here.
        // Both orders are tried below, since either button may be listed first.
        const std::string na = a.value("button", ""), nb = b.value("button", "");
        return (std::regex_search(na, ia, icon) && std::regex_search(nb, ib, banner) && ia[1] == ib[1])
            || (std::regex_search(na, ia, banner) && std::regex_search(nb, ib, icon) && ia[1] == ib[1]);
    };
    // Two buttons that overlap without one holding the other (a tile and its buy button): a
    // finger meant for one may land on the other.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            if (oneQuest(buttons[i], buttons[j]))
                continue;
            // Frames are x, y, width, height. The const lookup doesn't check for a missing key, so
            // each button compared here must have one.
            const auto& a = buttons[i]["frame"];
            const auto& b = buttons[j]["frame"];
            const double ax = a[0], ay = a[1], aw = a[2], ah = a[3], bx = b[0], by = b[1], bw = b[2], bh = b[3];
            // The width and height of the shared area, zero or negative when the two are apart.
            // Frames 0,0,100,40 and 90,10,50,40 share 10 by 30 and are reported, as neither holds
            // the other.
            const double w = std::min(ax + aw, bx + bw) - std::max(ax, bx);
            const double h = std::min(ay + ah, by + bh) - std::max(ay, by);
            // Whether the first frame contains the second, with one point of slack on each side.
            const auto holds = [](double x, double y, double w, double h, double ox, double oy, double ow, double oh) {
                return ox >= x - 1 && oy >= y - 1 && ox + ow <= x + w + 1 && oy + oh <= y + h + 1;
            };
            // Up to two points of overlap in either direction is let through, so buttons that
            // merely touch aren't reported.
            if (w > 2 && h > 2 && !holds(ax, ay, aw, ah, bx, by, bw, bh) && !holds(bx, by, bw, bh, ax, ay, aw, ah))
                found.push_back("button: " + name(buttons[i]) + " overlaps " + name(buttons[j]));
        }
    return found;
}

} // namespace tessaly::test
