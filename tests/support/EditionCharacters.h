#pragma once

#include <string>
#include <string_view>

namespace tessaly::test {

// The characters that the game's texts write differently in its two editions, taken pair by pair
// from the demo content's and the layouts' simplified and traditional texts, leaving out the
// characters that either script also uses (后, 里, 著 ...) and the pairs where a word, not a
// character, differs (服务器/伺服器). A text of the traditional edition holds none of the
// simplified-only ones, a text of the simplified edition none of the traditional-only ones.
class EditionCharacters {
public:
    // The simplified-only characters found in `text`, in order, each once ("" when none).
    static std::string simplifiedOnlyIn(std::string_view text);
    // The traditional-only characters found in `text`, in order, each once.
    static std::string traditionalOnlyIn(std::string_view text);
    // What a text shown in the edition "zh_cn" or "zh_tw" holds of the other edition's characters.
    static std::string foreignIn(std::string_view edition, std::string_view text);
};

} // namespace tessaly::test
