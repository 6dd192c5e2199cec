/*
 * Splits script text into numbered commands, stopping at the first line that does not read. The
 * whole text is screened for size and for being text before any line is looked at; then each line
 * that holds a step goes through the same word splitter that serves single steps. Errors from the
 * splitter begin with "line N: ", and the player reads the number back from there.
 */
#include "script/ScriptParser.h"

#include "foundation/StringUtils.h"

#include <algorithm>

namespace tessaly {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

Result<ScriptCommand> ScriptParser::parseLine(std::string_view text, int line)
{
    using R = Result<ScriptCommand>;
    ScriptCommand command;
    command.line = line;
    const std::string prefix = "line " + std::to_string(line) + ": ";
    std::string_view rest = trim(text);
    std::vector<std::string> words;
    // Offset in the trimmed line where the second word starts; it stays npos for a step without
    // arguments.
    std::size_t nameEnd = std::string_view::npos;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isBlank(rest[i]))
            ++i;
        if (i >= rest.size())
            break;
        // Exactly one word is stored when the scan reaches the second, so this notes where the
        // arguments begin.
        if (words.size() == 1 && nameEnd == std::string_view::npos)
            nameEnd = i;
        const char c = rest[i];
        if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < rest.size()) {
                char d = rest[i++];
                // The character after a backslash is taken as it stands, so \n gives the letter n
                // and not a line break.
                if (d == '\\' && i < rest.size()) {
                    word += rest[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed)
                return R::failure(prefix + "a quoted word is not closed");
            words.push_back(std::move(word));
        } else if ((c == '{' || c == '[') && !words.empty()) {
            // The JSON is kept whole, with its blanks and quotes. The first word of a line is
            // exempt, so a step name is never read as JSON.
            words.emplace_back(trim(rest.substr(i)));
            i = rest.size();
        } else {
            std::size_t start = i;
            while (i < rest.size() && !isBlank(rest[i]))
                ++i;
            words.emplace_back(rest.substr(start, i - start));
        }
    }
    if (words.empty())
        return R::failure(prefix + "no step");
    command.name = words.front();
    command.args.assign(words.begin() + 1, words.end());
    // For `tap "a b" 2` the arguments are the words a b and 2, while the text keeps `"a b" 2` with
    // its quotes.
    if (nameEnd != std::string_view::npos)
        command.text = std::string(rest.substr(nameEnd));
    return command;
}

Result<std::vector<ScriptCommand>> ScriptParser::parse(std::string_view text)
{
    using R = Result<std::vector<ScriptCommand>>;
    if (text.size() > kMaxBytes)
        return R::failure("the script is larger than " + std::to_string(kMaxBytes) + " bytes");
    // A file that is not text is named as such; its bytes are never echoed to the terminal.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
        // control characters.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\n' && c != '\t' && c != '\r') || u == 0x7f;
    });
    if (control || !isValidUtf8(text))
        return R::failure("the script is not text");
    std::vector<ScriptCommand> commands;
    int number = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        // Counted before blank and comment lines are skipped, so the number matches the line in
        // the file.
        ++number;
        pos = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        auto command = parseLine(line, number);
        if (!command)
            return R::failure(command.error());
        commands.push_back(std::move(command).value());
    }
    // A text of nothing but blanks and comments is an error, so an empty script cannot pass as a
    // successful run.
    if (commands.empty())
        return R::failure("the script has no steps");
    return commands;
}

} // namespace tessaly
