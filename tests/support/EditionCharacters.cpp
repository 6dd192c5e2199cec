/*
 * Finds characters in a text that belong to only one of the two Chinese scripts, so a test can
 * spot text of the wrong edition. The dictionaries are read once, on first use, and reduced to two
 * sets, simplified-only and traditional-only. Each query then splits its UTF-8 text into
 * characters and looks them up in one of those sets.
 */
#include "support/EditionCharacters.h"

#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace tessaly::test {

namespace {

// The UTF-8 sequences of a text, one string a character.
std::vector<std::string> charactersOf(std::string_view text)
{
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length: 0xe4 lies between 0xe0 and 0xf0, so three bytes. A stray
        // continuation byte (0x80 to 0xbf) counts as one, so the loop always moves on; substr cuts
        // a sequence that the text's end breaks off.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        characters.emplace_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

using Dictionary = std::map<std::string, std::set<std::string>>;

// One of the converter's dictionaries written out as text: a character, a tab, its forms in the
// other script separated by blanks.
Dictionary load(const char* name)
{
    const std::string path = std::string(TESSALY_OPENCC_TABLES) + "/" + name + ".txt";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path + " (the build writes it with opencc_dict)");
    Dictionary table;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        auto& forms = table[line.substr(0, tab)];
        for (std::size_t at = tab + 1; at < line.size();) {
            // The last form has no blank after it, so the line's end bounds it. Doubled blanks
            // give empty pieces, which are skipped.
            const std::size_t end = std::min(line.find(' ', at), line.size());
            if (end > at)
                forms.insert(line.substr(at, end - at));
            at = end + 1;
        }
    }
    return table;
}

std::set<std::string> valuesOf(const Dictionary& table)
{
    std::set<std::string> all;
    for (const auto& [key, forms] : table)
        all.insert(forms.begin(), forms.end());
    return all;
}

// The characters `from` turns into something else that no text of the other script writes: not
// a form in the other direction's dictionary `back`, not one of its keys, not in `alsoWritten`.
std::set<std::string> onlyOneScript(
    const Dictionary& from, const Dictionary& back, const std::set<std::string>& alsoWritten)
{
    // The values of `from` are characters written in the other script, so a key that is also among
    // them is no sign of one script alone.
    const std::set<std::string> backForms = valuesOf(from);
    std::set<std::string> only;
    for (const auto& [character, forms] : from)
        if (!forms.count(character) && !backForms.count(character) && !back.count(character)
            && !alsoWritten.count(character))
            only.insert(character);
    return only;
}

struct Scripts {
    std::set<std::string> simplifiedOnly;
    std::set<std::string> traditionalOnly;
};

const Scripts& scripts()
{
    // Initialised once, even with several threads. If a table cannot be read the exception reaches
    // the caller, and the next call tries again.
    static const Scripts loaded = [] {
        const Dictionary toTraditional = load("STCharacters");
        const Dictionary toSimplified = load("TSCharacters");
        const std::set<std::string> taiwanForms = valuesOf(load("TWVariants"));
        // Only the simplified set leaves out the Taiwan variants: a form listed there may stand in
        // a zh_tw text.
        return Scripts { onlyOneScript(toTraditional, toSimplified, taiwanForms),
            onlyOneScript(toSimplified, toTraditional, {}) };
    }();
    return loaded;
}

// Lists each match once, in order of first appearance; an empty result means none. Single bytes,
// ASCII among them, are never reported.
std::string foundIn(std::string_view text, const std::set<std::string>& listed)
{
    std::string found;
    for (const std::string& character : charactersOf(text))
        if (character.size() > 1 && listed.count(character) && found.find(character) == std::string::npos)
            found += character;
    return found;
}

} // namespace

std::string EditionCharacters::simplifiedOnlyIn(std::string_view text)
{
    return foundIn(text, scripts().simplifiedOnly);
}

std::string EditionCharacters::traditionalOnlyIn(std::string_view text)
{
    return foundIn(text, scripts().traditionalOnly);
}

std::string EditionCharacters::foreignIn(std::string_view edition, std::string_view text)
{
    // Any edition other than exactly "zh_tw" is checked for traditional characters.
    return edition == "zh_tw" ? simplifiedOnlyIn(text) : traditionalOnlyIn(text);
}

// Were the set empty, simplifiedOnlyIn() would find nothing in any text; the count lets a caller
// tell that from a real absence.
std::size_t EditionCharacters::simplifiedOnlyCount()
{
    return scripts().simplifiedOnly.size();
}

std::size_t EditionCharacters::traditionalOnlyCount()
{
    return scripts().traditionalOnly.size();
}

} // namespace tessaly::test
