// Every class name the sources open by (a popup, a panel, an action) is registered in the started
// game: a forgotten registration would be a button that does nothing. The names are read from
// src/ as they stand, so a new call with a name registered nowhere fails here, and so does an
// action registered that nothing runs.
#include "app/GameRoot.h"
#include "app/GameSession.h"
#include "server/ServerSession.h"
#include "server/actionInterface/ActionManager.h"
#include "shell/ShellSession.h"
#include "shell/ViewManager.h"
#include "support/GameSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

enum class Kind { Popup, Action };

// The functions that open by class name, the place of the name among their arguments, and, for a
// name as common as "run", the only files where it is such a function.
struct Opener {
    const char* function;
    std::size_t nameArgument;
    Kind kind;
    std::vector<std::string> onlyIn;
};

const std::vector<Opener>& openers()
{
    static const std::vector<Opener> table {
        { "showPopup", 0, Kind::Popup, {} },
        { "getPopup", 0, Kind::Popup, {} },
        { "addQueuedPopup", 0, Kind::Popup, {} },
        { "addQueuedPopupBeforePopup", 0, Kind::Popup, {} },
        { "addQueuedPopupAfterPopup", 0, Kind::Popup, {} },
        { "showPopupInOnlyHogMode", 0, Kind::Popup, {} },
        { "openPopup", 0, Kind::Popup, {} },
        { "queueOverPanel", 1, Kind::Popup, {} },
        { "showTutorialPopup", 1, Kind::Popup, {} },
        { "executeActionId", 1, Kind::Action, {} },
        { "runQuestAction", 1, Kind::Action, {} },
        { "runAction", 1, Kind::Action, {} },
        { "startupLoad", 1, Kind::Action, {} },
        { "execute", 1, Kind::Action, { "src/hog/scene/HOGManager.cpp" } },
        { "run", 1, Kind::Action, { "src/social/ChallengeManager.cpp" } },
        // A start-up job: { name, parameters, ... }.
        { "run", 1, Kind::Action, { "src/social/SocialStartup.cpp", "src/hog/scene/HOGStartup.cpp" } },
    };
    return table;
}

// Calls that pass on a name their own caller chose (that caller is scanned as an opener in turn),
// or a name from outside the sources.
const std::set<std::pair<std::string, std::string>>& forwards()
{
    static const std::set<std::pair<std::string, std::string>> table {
        { "src/server/boot/StartupJobRunner.cpp", "name" },
        { "src/social/SocialManager.cpp", "actionName" },
        { "src/social/ChallengeManager.cpp", "name" },
        { "src/hog/scene/HOGManager.cpp", "actionName" },
        { "src/hog/scene/HOGManagerStartup.cpp", "actionName" },
        { "src/quests/QuestManager.cpp", "actionName" },
        { "src/quests/TutorialManager.cpp", "className" },
        { "src/hog/play/HOGSceneSelectTile.cpp", "name" },
        { "src/shell/settings/SettingsMenuViewController.cpp", "className" },
        { "src/app/GameRoot.cpp", "className" },
        { "src/app/AppDelegatePopups.cpp", "className" },
        { "src/app/links/GamePlacementHost.cpp", "className" },
        { "src/app/links/GameScreens.cpp", "className" },
        { "src/app/links/GardenConstructionHost.cpp", "className" },
        { "src/app/links/GamePopupPresenter.cpp", "className" },
        // The view manager's own queue and deferred popups, named when they were queued.
        { "src/shell/ViewManager.cpp", "className" },
        { "src/shell/ViewManager.cpp", "entry[kPopupNameKey].asString()" },
        // A script names the popup it opens.
        { "src/script/steps/SocialSteps.cpp", "words->positional[1]" },
    };
    return table;
}

struct Source {
    std::string path; // relative to the tree, "src/..."
    std::string text; // comments blanked, strings kept
};

// Blanks comments (keeping line breaks, so offsets still give line numbers); strings stay.
std::string withoutComments(const std::string& text)
{
    std::string out = text;
    for (std::size_t i = 0; i < out.size();) {
        if (out[i] == '"' || out[i] == '\'') {
            const char quote = out[i++];
            while (i < out.size() && out[i] != quote)
                i += out[i] == '\\' ? 2 : 1;
            ++i;
        } else if (out.compare(i, 2, "//") == 0) {
            for (; i < out.size() && out[i] != '\n'; ++i)
                out[i] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const std::size_t end = std::min(out.find("*/", i + 2), out.size() - 2) + 2;
            for (; i < end; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<Source> readSources(const fs::path& tree)
{
    std::vector<Source> sources;
    for (const auto& entry : fs::recursive_directory_iterator(tree / "src")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        sources.push_back({ fs::relative(entry.path(), tree).generic_string(), withoutComments(text.str()) });
    }
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return sources;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The top-level arguments of the call whose '(' is at `open`.
std::vector<std::string> argumentsAt(const std::string& text, std::size_t open)
{
    std::vector<std::string> arguments;
    std::string current;
    int depth = 0;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t start = i++;
            while (i < text.size() && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            current += text.substr(start, i - start + 1);
            continue;
        }
        if ((c == ')' || c == ',') && depth == 0) {
            arguments.push_back(trimmed(current));
            current.clear();
            if (c == ')')
                break;
            continue;
        }
        if (c == '(' || c == '{' || c == '[')
            ++depth;
        if (c == ')' || c == '}' || c == ']')
            --depth;
        current += c;
    }
    return arguments;
}

// Reads what a named constant stands for: a string literal, or another constant it is set to.
class Constants {
public:
    explicit Constants(const std::vector<Source>& sources)
        : m_sources(sources)
    {
    }

    // `expression` as written in `file`: "Name", X::kName, names::kName or kName.
    std::optional<std::string> resolve(const std::string& expression, const std::string& file, int depth = 0) const
    {
        static const std::regex literal(R"re(^"([^"\\]*)"$)re");
        static const std::regex qualified(R"(^(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)::(k\w+)$)");
        static const std::regex bare(R"(^k\w+$)");
        std::smatch m;
        if (std::regex_match(expression, m, literal))
            return m[1].str();
        if (depth > 5)
            return std::nullopt;
        const std::string key = expression + "@" + file;
        if (auto known = m_known.find(key); known != m_known.end())
            return known->second;
        std::optional<std::string> value;
        if (std::regex_match(expression, m, qualified))
            value = inScope(m[1].str(), m[2].str(), depth);
        else if (std::regex_match(expression, bare))
            value = unqualified(expression, file, depth);
        m_known[key] = value;
        return value;
    }

private:
    // The value given to `name` at the first definition in `text` from `from` on (before `until`).
    std::optional<std::string> definedIn(
        const Source& source, const std::string& name, std::size_t from, std::size_t until, int depth) const
    {
        if (source.text.find(name, from) == std::string::npos)
            return std::nullopt;
        // "kName = value;" or a base's constant brought in by "using Base::kName;".
        const std::regex definition(
            "\\b" + name + R"re(\s*=(?!=)\s*([^;]+);|\busing\s+([\w:]+::))re" + name + R"(\s*;)");
        std::smatch m;
        auto begin = source.text.cbegin() + static_cast<std::ptrdiff_t>(from);
        auto end = source.text.cbegin() + static_cast<std::ptrdiff_t>(std::min(until, source.text.size()));
        if (!std::regex_search(begin, end, m, definition))
            return std::nullopt;
        const std::string value = m[1].matched ? trimmed(m[1].str()) : m[2].str() + name;
        return resolve(value, source.path, depth + 1);
    }

    std::optional<std::string> inScope(const std::string& scope, const std::string& name, int depth) const
    {
        const std::regex opening(
            "(?:\\b(?:class|struct)\\s+" + scope + "\\b[^;{]*\\{)|(?:\\bnamespace\\s+(?:\\w+::)*" + scope + "\\s*\\{)");
        for (const Source& source : m_sources) {
            std::smatch m;
            if (source.text.find(scope) == std::string::npos || source.text.find(name) == std::string::npos
                || !std::regex_search(source.text, m, opening))
                continue;
            const std::size_t from = static_cast<std::size_t>(m.position(0));
            // The scope ends, near enough, where the next class of the file begins.
            std::size_t until = source.text.size();
            for (const char* next : { "\nclass ", "\nstruct " })
                until = std::min(until, source.text.find(next, from + 1));
            if (auto value = definedIn(source, name, from, until, depth))
                return value;
        }
        return std::nullopt;
    }

    // A constant of the class the file is named after, of the file itself, of its header, or
    // defined once in the whole tree.
    std::optional<std::string> unqualified(const std::string& name, const std::string& file, int depth) const
    {
        if (auto value = inScope(fs::path(file).stem().string(), name, depth))
            return value;
        const std::string header = fs::path(file).replace_extension(".h").generic_string();
        for (const Source& source : m_sources)
            if (source.path == file || source.path == header)
                if (auto value = definedIn(source, name, 0, std::string::npos, depth))
                    return value;
        std::set<std::string> values;
        for (const Source& source : m_sources)
            if (auto value = definedIn(source, name, 0, std::string::npos, depth))
                values.insert(*value);
        if (values.size() == 1)
            return *values.begin();
        return std::nullopt;
    }

    const std::vector<Source>& m_sources;
    mutable std::map<std::string, std::optional<std::string>> m_known;
};

// The names an argument may stand for: both branches of "condition ? A : B", else itself.
std::vector<std::string> choices(const std::string& argument)
{
    const std::size_t question = argument.find('?');
    if (question == std::string::npos)
        return { argument };
    for (std::size_t colon = argument.find(':', question); colon != std::string::npos;
         colon = argument.find(':', colon + 2)) {
        if (argument.compare(colon, 2, "::") != 0)
            return { trimmed(argument.substr(question + 1, colon - question - 1)),
                trimmed(argument.substr(colon + 1)) };
    }
    return { argument };
}

struct Opened {
    Kind kind;
    std::string name;
    std::string where; // "src/...:line"
};

struct Scan {
    std::vector<Opened> opened;
    std::vector<std::string> unresolved; // "src/...:line: argument"
    std::set<std::pair<std::string, std::string>> forwardsSeen;
};

Scan scan(const std::vector<Source>& sources)
{
    static const std::regex parameter(R"(^(const\s+)?[A-Za-z_][\w:<>]*\s*[&*]*\s+[A-Za-z_]\w*$)");
    const Constants constants(sources);
    Scan result;
    for (const Source& source : sources) {
        for (const Opener& opener : openers()) {
            if (!opener.onlyIn.empty()
                && std::find(opener.onlyIn.begin(), opener.onlyIn.end(), source.path) == opener.onlyIn.end())
                continue;
            const std::string function = opener.function;
            for (std::size_t at = source.text.find(function); at != std::string::npos;
                 at = source.text.find(function, at + 1)) {
                const auto identifier = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
                std::size_t open = at + function.size();
                while (open < source.text.size() && std::isspace(static_cast<unsigned char>(source.text[open])))
                    ++open;
                if ((at > 0 && identifier(source.text[at - 1])) || open >= source.text.size()
                    || source.text[open] != '(')
                    continue;
                const auto arguments = argumentsAt(source.text, open);
                if (arguments.size() <= opener.nameArgument)
                    continue;
                std::string argument = arguments[opener.nameArgument];
                if (std::regex_match(argument, parameter))
                    continue; // a declaration or definition of the opener itself
                if (argument.front() == '{') { // a start-up job names its action first
                    const auto members = argumentsAt(argument, 0);
                    argument = members.empty() ? argument : members.front();
                }
                const std::string where = source.path + ":"
                    + std::to_string(1 + std::count(source.text.begin(), source.text.begin() + open, '\n'));
                std::vector<std::string> names;
                for (const std::string& choice : choices(argument))
                    if (auto name = constants.resolve(choice, source.path))
                        names.push_back(*name);
                if (!names.empty() && names.size() == choices(argument).size())
                    for (const std::string& name : names)
                        result.opened.push_back({ opener.kind, name, where });
                else if (forwards().count({ source.path, argument }))
                    result.forwardsSeen.insert({ source.path, argument });
                else
                    result.unresolved.push_back(where + ": " + argument);
            }
        }
    }
    return result;
}

class Registry : public GameSessionFixture { };

TEST_F(Registry, EveryClassNameTheSourcesOpenIsRegisteredInTheStartedGameAndNoOther)
{
    ASSERT_TRUE(session().runToReady());
    tessaly::GameSession* game = session().root().session();
    ASSERT_NE(game, nullptr);
    const std::shared_ptr<ActionManager> actions = *game->server().objects().actions;
    const std::shared_ptr<ViewManager> views = game->shell().parts().viewManager;
    ASSERT_TRUE(actions && views);

    const Scan found = scan(readSources(TESSALY_SOURCE_TREE));
    EXPECT_EQ(found.unresolved, std::vector<std::string> {})
        << "a name the scan cannot read: use a named constant or a literal, or list the forwarding call";
    for (const auto& entry : forwards())
        EXPECT_TRUE(found.forwardsSeen.count(entry)) << entry.first << " forwards no " << entry.second << " any more";

    std::map<Kind, int> counts;
    std::map<Kind, std::set<std::string>> names;
    for (const Opened& opened : found.opened) {
        ++counts[opened.kind];
        names[opened.kind].insert(opened.name);
        if (opened.kind == Kind::Popup)
            EXPECT_TRUE(views->hasPopupClass(opened.name))
                << opened.where << " opens the popup " << opened.name << ", registered by no folder";
        else
            EXPECT_TRUE(actions->isRegistered(opened.name))
                << opened.where << " runs the action " << opened.name << ", registered by no folder";
    }
    // And the other way: an action registered and run nowhere is a dead registration. (A folder
    // lists every popup type it has, opened by type or by name, so a popup has no such check.)
    for (const std::string& name : actions->registeredNames())
        EXPECT_TRUE(names[Kind::Action].count(name)) << "the action " << name << " is registered and run nowhere";
    // The scan still finds the game's openers (a scan that found none would pass anything). Most
    // actions start their classes with typed arguments; by name go the start-up's jobs and what data
    // or a folder that may not include the class names.
    EXPECT_GT(counts[Kind::Popup], 80);
    EXPECT_GT(counts[Kind::Action], 40);
}

} // namespace
} // namespace tessaly::test
