#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tessaly::test {

// What a player must never meet on a screen, read from the script player's "state texts" and
// "state buttons" lines: a text that is a text table's key (a lookup that found nothing), a
// Latin word in a Chinese edition, a character of the other edition's script, a text under
// 9 pixels high on a phone, a text cut at its label's edge, a popup or menu left open under another
// screen, a picture or badge drawn over a text, and a button outside the screen or under another
// view.
class ScreenChecks {
public:
    struct Options {
        std::string edition; // "zh_cn" or "zh_tw"
        bool smallPhone = false; // the phone whose screen has 480 x 320 pixels
        bool phone = false; // either phone: its texts are measured against the 9-pixel floor
        // The tables' and keys' names of the edition's text tables (see `tableNames`).
        std::set<std::string> tableNames;
    };
    explicit ScreenChecks(Options options);

    // The names of the tables and keys of the edition's text tables in the demo content folder:
    // every element name of its text files.
    static std::set<std::string> tableNames(const std::filesystem::path& content, const std::string& edition);

    // Each check of one text: "" when the text passes, the reason otherwise.
    std::string rawKey(const std::string& text) const;
    static std::string latin(const std::string& text);
    std::string foreign(const std::string& text) const;
    std::string tooSmall(const nlohmann::json& shown) const;
    // A text of a popup or menu that lies under another screen (its "menu" and "behind"): left
    // open when the player went on.
    static std::string leftOpen(const nlohmann::json& shown);
    // A text with a picture or badge drawn over its words ("over").
    static std::string covered(const nlohmann::json& shown);
    // A text whose words need more room than its label gives ("cut"): sliced at a tile's edge.
    static std::string cut(const nlohmann::json& shown);
    // One entry of "state buttons".
    static std::string misplaced(const nlohmann::json& button);

    // The players' own names in a screen's texts (garden and neighbour names): typed in
    // whichever characters they write, they are taken out before a text's words are read.
    void notePlayerNames(const nlohmann::json& texts);

    // Every fault of a screen: its "texts" array and, when given, its "buttons" array. Each
    // message names the check, the view and the text.
    std::vector<std::string> faults(const nlohmann::json& texts, const nlohmann::json& buttons = nullptr) const;

    // How many texts and buttons the checks have read, and how many texts were measured.
    struct Counts {
        std::size_t texts = 0, measured = 0, buttons = 0;
    };
    const Counts& counts() const { return m_counts; }

private:
    std::string withoutPlayerNames(std::string text) const;

    Options m_options;
    std::set<std::string> m_playerNames;
    mutable Counts m_counts;
};

} // namespace tessaly::test
