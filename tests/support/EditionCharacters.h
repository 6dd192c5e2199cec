#pragma once

#include <string>
#include <string_view>

namespace tessaly::test {

// The characters that only one of the two scripts writes, read from the Chinese converter's
// character dictionaries (simplified to traditional, traditional to simplified, and Taiwan's
// standard forms): a character is simplified-only when the dictionary turns it into another
// traditional form and no traditional text writes it (后, 里, 台 and 面 are written by both; 秘 is
// Taiwan's own form of 祕); traditional-only the other way round. A text of the traditional
// edition holds none of the simplified-only ones, a text of the simplified edition none of the
// traditional-only ones.
class EditionCharacters {
public:
    // The simplified-only characters found in `text`, in order, each once ("" when none).
    static std::string simplifiedOnlyIn(std::string_view text);
    // The traditional-only characters found in `text`, in order, each once.
    static std::string traditionalOnlyIn(std::string_view text);
    // What a text shown in the edition "zh_cn" or "zh_tw" holds of the other edition's characters.
    static std::string foreignIn(std::string_view edition, std::string_view text);
    // How many characters each script alone writes: thousands, so a table that failed to load
    // shows as a handful.
    static std::size_t simplifiedOnlyCount();
    static std::size_t traditionalOnlyCount();
};

} // namespace tessaly::test
